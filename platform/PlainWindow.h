#pragma once
// A small plain window for a program without a skin: a caption, a flat background and one line
// of text in a box, centred on the screen. It has no input; a request to close it is ignored.
// Drawn once in software and shown again whenever the window system asks. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct PlainColor {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const PlainColor&) const = default;
};

struct PlainLabel {
  std::string text;
  int left = 0, top = 0, width = 0, height = 0;
  int pixelHeight = 12;  // of the font's em box
  bool bold = false;
  PlainColor color;
  // The text is centred across the box and starts at its top; a text wider than the box
  // spreads evenly to both sides instead of being cut.
};

struct PlainWindowSpec {
  std::string caption;
  int width = 0, height = 0;
  PlainColor background{0xC0, 0xC0, 0xC0};
  PlainLabel label;
};

class PlainWindow final {
 public:
  // Opens the window when a display can be opened; otherwise returns null and, when why is
  // given, the reason. SDL's own signal handlers are left off, so the program still ends on
  // SIGTERM and SIGINT.
  static std::unique_ptr<PlainWindow> Open(const PlainWindowSpec& spec, std::string* why = nullptr);
  ~PlainWindow();
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;

  // Reads the pending window-system events and shows the picture again when it was uncovered.
  void Pump();

  // The drawn picture, width x height pixels, row by row, as colours.
  int Width() const { return width_; }
  int Height() const { return height_; }
  PlainColor Pixel(int x, int y) const;
  // False when no font could be loaded: the window then shows only the background.
  bool TextDrawn() const { return textDrawn_; }

 private:
  struct Sdl;
  PlainWindow() = default;
  void Present();
  std::unique_ptr<Sdl> sdl_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;  // 0x00RRGGBB
  bool textDrawn_ = false;
};

}  // namespace platform
