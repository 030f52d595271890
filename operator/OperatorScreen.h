#pragma once
// What the four operator screens have in common: each is a full-screen skinned form that puts
// itself on top at 0,0, 640x480 whenever it becomes active, takes the cabinet's input as
// WM_INPUTEVENT messages re-posted by the main form, and (the menus) moves a highlight over the
// skin objects BUT_1, BUT_2, ... by running their Leave and Hover texts. A PC keyboard works on
// them too: "8", "2", "4", "6" stand for the player-1 stick and "S" for player-1 start.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/EventLoop.h"
#include "skin/Form.h"

namespace operator_screens {

// The input code a menu key stands for: "8" up, "2" down, "4" left, "6" right, "S"/"s" start.
std::optional<std::int32_t> MenuKeyCode(char key);

// "BUT_" followed by n.
std::string ButtonName(int n);

// Highlight redraw of a menu: the Leave text of BUT_<previous> (when it exists), then the Hover
// text of BUT_<selected>. Returns whether BUT_<selected> exists; only then does the caller take
// selected as the new previous item.
bool RedrawHighlight(skin::SkinEngine& skin, int previous, int selected);

// Colours of the screens' credit counters: red digits on the skins' window colour, unlit
// segments barely showing.
constexpr skin::Color kCounterLit{255, 48, 48, 255};
constexpr skin::Color kCounterUnlit{40, 6, 12, 255};
constexpr skin::Color kCounterBackground{5, 3, 14, 255};

// Steps value by delta within first..last, wrapping at both ends.
constexpr std::int32_t Wrap(std::int32_t value, std::int32_t delta, std::int32_t first,
                            std::int32_t last) {
  value += delta;
  if (value < first) return last;
  if (value > last) return first;
  return value;
}

class OperatorScreen : public skin::Form {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  OperatorScreen(skin::Desktop& desktop, platform::EventLoop& loop);

  // WM_INPUTEVENT goes to WMInputEvent; other messages are not for these screens.
  void WndProc(const platform::Message& m) override;
  // One input event: code (wParam) and report kind (lParam, 50 key report or 0 special).
  virtual void WMInputEvent(std::uint32_t code, std::int32_t lParam) = 0;

 protected:
  // Stay on top, at 0,0, 640x480.
  void OnActivate() override;
};

}  // namespace operator_screens
