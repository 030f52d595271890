#pragma once
// The PC keyboard as a control panel, for demos and for playing without cabinet hardware. Keys
// set bits of a simulated panel mask, and a sender thread writes that mask as panel frames 60
// times a second into a pseudo-terminal linked where the reader looks for COM2. The reader then
// takes the same road as with a real panel.
//
// Keys are PC scan codes (set 1, cursor keys with 0x80 added): the input codes are those scan
// codes, so a key drives the panel bit of the input code it equals. F2 is the test button and F3
// the TV-mode input, which have no key of their own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/Pty.h"

namespace input {

class VirtualPanel final {
 public:
  static constexpr int kScanF2 = 0x3C;  // test button
  static constexpr int kScanF3 = 0x3D;  // TV-mode input
  static constexpr int kFramesPerSecond = 60;

  // Creates the pseudo-terminal, links it as $LUDRIX_ROOT/dosdevices/com2 and starts sending.
  VirtualPanel();
  // The same with the link elsewhere. Throws std::runtime_error when the link cannot be made.
  explicit VirtualPanel(const std::filesystem::path& link);
  // Stops the sender and removes the link (putting back a link it replaced).
  ~VirtualPanel();
  VirtualPanel(const VirtualPanel&) = delete;
  VirtualPanel& operator=(const VirtualPanel&) = delete;

  // Main thread: a key went down or up. Returns false for a key that is not on the panel.
  bool KeyEvent(int scanCode, bool down);

  // The panel mask as sent on the line: active low, a 0 bit is a held input. Any thread.
  std::uint32_t PanelMask() const { return ~held_.load(); }

  // The panel bit a key drives, or -1.
  static int PanelBitOfKey(int scanCode);

 private:
  void SenderThread();

  platform::Pty pty_;
  std::atomic<std::uint32_t> held_{0};  // active high
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread sender_;
};

}  // namespace input
