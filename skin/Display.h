#pragma once
// The one owner of SDL video: a 640x480 window (or borderless full screen, or SDL's offscreen
// driver when headless), the frame every visible form is composed into, screenshots, and the
// keyboard. The program calls Pump and Render from a timer on the main thread, so nothing here
// needs a lock; video pictures arrive through the video panels' own locks.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "skin/Renderer.h"

namespace skin {

class Desktop;

enum class DisplayMode { Window, FullScreen, Headless };
enum class Redraw { IfChanged, Always };

class Display final {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // Starts SDL video (headless: the offscreen driver). Throws std::runtime_error when video
  // cannot start. Main thread.
  Display(Desktop& desktop, DisplayMode mode);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  DisplayMode Mode() const { return mode_; }

  // Composes the desktop into the frame when anything drawn has changed (a fade in progress
  // counts as a change) or when asked to always, and shows the frame. Returns true when a new
  // frame was composed.
  bool Render(Redraw redraw = Redraw::IfChanged);
  // Writes the frame, brought up to date first, as a PNG file: to a temporary file in the same
  // folder, then renamed over path, so a reader never sees half a file. On failure returns false
  // and, when error is given, the reason.
  bool Screenshot(const std::filesystem::path& path, std::string* error = nullptr);

  // Reads the pending window-system events: a quit request calls OnQuit; key presses and
  // releases go to RawKeyHook as set-1 scan codes (keys without a code are not reported, key
  // repeats neither); typed characters (and Enter, Esc, Backspace, Tab) go to the active form's
  // OnKeyPress.
  void Pump();
  // Returns true when it took the key: a taken key types no character (the keyboard is then the
  // control panel, and its keys must not also act as typed keys on the screens).
  std::function<bool(int scanCode, bool down)> RawKeyHook;
  std::function<void()> OnQuit;

  void SetCursorVisible(bool on);

  // The composed frame, kWidth x kHeight ARGB.
  SDL_Surface* Frame() const { return frame_.get(); }
  Renderer& Painter() { return renderer_; }

 private:
  std::vector<std::uint64_t> Signature() const;
  void Present();
  void HandleKey(const SDL_KeyboardEvent& key);

  Desktop& desktop_;
  DisplayMode mode_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SurfacePtr frame_;
  Renderer renderer_;
  std::vector<std::uint64_t> lastSignature_;
  bool composed_ = false;
  bool exposed_ = false;
  bool dropText_ = false;
  bool takenDown_ = false;  // the last key pressed was taken by the hook  // the text of a key the hook took is not typed
};

}  // namespace skin
