#pragma once
// Scripts that drive a simulated control panel (the panel-sim tool): one step per line.
//
//   press NAME     hold an input (kcCoin1, coin1, p1up, test, tvmode, bit24, ...) and send the
//   release NAME   state frame; release it likewise
//   frame HEX...   send raw bytes, e.g. "frame 02 FE FF FF FF 03" or "frame 02FEFFFFFF03"
//   wait MS        let MS milliseconds pass (sending the state at the hold rate, if one is set)
//   repeat N       send the state frame N more times
//   # ...          comment; blank lines are skipped
//
// Names are the input codes' names with or without the "kc", in any case; kcTestInGame is the
// test button. "bitN" names panel bit N directly.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace input {

struct PanelStep {
  enum class Kind { Press, Release, Frame, Wait, Repeat };
  Kind kind = Kind::Wait;
  int bit = -1;                     // Press, Release
  std::vector<std::uint8_t> bytes;  // Frame
  std::int64_t count = 0;           // Wait: milliseconds; Repeat: frames
};

class PanelScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The panel bit of an input name, or -1.
int PanelBitByName(std::string_view name);

// One line of a script; nullopt for a blank line or a comment. Throws PanelScriptError saying
// what is wrong.
std::optional<PanelStep> ParsePanelStep(std::string_view line);

// The panel state the steps build up: active low, as sent.
class PanelState {
 public:
  void Apply(const PanelStep& step);
  std::uint32_t Mask() const { return mask_; }

 private:
  std::uint32_t mask_ = 0xFFFFFFFF;
};

}  // namespace input
