/*
 * Owns the SDL window, renderer and offscreen frame the desktop is drawn into, and turns SDL
 * events into key presses for the active form. Render composes the frame only when the signature
 * of stacking, skins and widget generations changes, a visible skin fades or a redraw is forced;
 * Present then copies the frame to the window. Pump must be called to collect events. Key events
 * pass through RawKeyHook before any character reaches the desktop.
 */
#include "skin/Display.h"

#include <SDL_image.h>

#include <atomic>
#include <random>
#include <stdexcept>

#include "skin/Desktop.h"
#include "skin/Form.h"
#include "skin/ScanCodes.h"

namespace skin {

Display::Display(Desktop& desktop, DisplayMode mode) : desktop_(desktop), mode_(mode) {
  // The offscreen driver must be chosen before video starts.
  if (mode == DisplayMode::Headless) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());

  Uint32 flags = SDL_WINDOW_SHOWN;
  if (mode == DisplayMode::FullScreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  if (mode == DisplayMode::Headless) flags = SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow("Ludrix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                             kHeight, flags);
  if (window_ == nullptr) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open the screen window: " + why);
  }
  // Without a renderer (some headless set-ups) frames are still composed and can be
  // screenshot; they are only not shown.
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (sdlRenderer_) {
    SDL_RenderSetLogicalSize(sdlRenderer_, kWidth, kHeight);
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  }
  frame_ = MakeSurface(kWidth, kHeight);
  SDL_FillRect(frame_.get(), nullptr, SDL_MapRGB(frame_->format, 0, 0, 0));
  SDL_StartTextInput();
}

Display::~Display() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<std::uint64_t> Display::Signature() const {
  std::vector<std::uint64_t> sig{desktop_.Generation()};
  for (const Form* f : desktop_.ZOrder()) {
    if (!f->Visible()) continue;
    // The form's address identifies it, so swapping one visible form for another changes the
    // signature even when all counters match.
    sig.push_back(reinterpret_cast<std::uintptr_t>(f));
    sig.push_back(f->Skin().Generation());
    sig.push_back(f->Skin().LoadCount());
    for (const Widget* w : f->Widgets()) sig.push_back(w->Generation());
  }
  return sig;
}

bool Display::Render(Redraw redraw) {
  std::vector<std::uint64_t> sig = Signature();
  bool fading = false;
  for (const Form* f : desktop_.ZOrder()) {
    if (f->Visible() && f->Skin().Fading()) fading = true;
  }
  // The first call always composes. After that, only a changed signature, a fading visible skin or
  // Redraw::Always makes it compose.
  bool compose = redraw == Redraw::Always || !composed_ || fading || sig != lastSignature_;
  if (compose) {
    renderer_.DrawDesktop(frame_.get(), desktop_);
    lastSignature_ = std::move(sig);
    composed_ = true;
  }
  // An exposed window is presented again from the existing frame without composing it.
  if (compose || exposed_) Present();
  exposed_ = false;
  return compose;
}

void Display::Present() {
  if (!sdlRenderer_ || !texture_) return;
  SDL_UpdateTexture(texture_, nullptr, frame_->pixels, frame_->pitch);
  SDL_RenderClear(sdlRenderer_);
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(sdlRenderer_);
}

bool Display::Screenshot(const std::filesystem::path& path, std::string* error) {
  Render();
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  // The PNG is written to a hidden sibling file and then renamed over path, so path is only
  // replaced by a finished file. The random number and the counter keep concurrent temp names
  // apart.
  std::filesystem::path temp =
      path.parent_path() / ("." + path.filename().string() + ".tmp" + std::to_string(random()) +
                            "-" + std::to_string(counter++));
  auto fail = [&](const std::string& why) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    if (error) *error = why;
    return false;
  };
  if (IMG_SavePNG(frame_.get(), temp.c_str()) != 0)
    return fail("cannot write " + temp.string() + ": " + IMG_GetError());
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) return fail("cannot replace " + path.string() + ": " + ec.message());
  return true;
}

void Display::SetCursorVisible(bool on) {
  SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void Display::HandleKey(const SDL_KeyboardEvent& key) {
  bool down = key.type == SDL_KEYDOWN;
  if (RawKeyHook) {
    int code = Set1ScanCode(key.keysym.scancode);
    // Auto-repeats reuse the hook's answer for the press instead of asking again. A key without a
    // set 1 code is never taken.
    bool taken = code != 0 && (key.repeat ? takenDown_ : RawKeyHook(code, down));
    if (down) {
      takenDown_ = taken;
      // The text event that follows a taken key press would otherwise type its character too, so
      // Pump drops the next one.
      dropText_ = taken;
    }
    if (taken) return;
  }
  // Releases the hook did not take end here; only presses produce control characters.
  if (!down) return;
  // Keys that type a control character produce no text event of their own.
  char control = 0;
  switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      control = '\r';
      break;
    case SDLK_ESCAPE:
      control = 27;
      break;
    case SDLK_BACKSPACE:
      control = 8;
      break;
    case SDLK_TAB:
      control = '\t';
      break;
    default:
      break;
  }
  if (control != 0) desktop_.DeliverKeyPress(control);
}

void Display::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (OnQuit) OnQuit();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(e.key);
        break;
      case SDL_TEXTINPUT:
        if (dropText_) {
          dropText_ = false;
          break;
        }
        // The forms take single-byte characters; other characters have no meaning on them.
        for (const char* p = e.text.text; *p != '\0'; ++p) {
          unsigned char c = static_cast<unsigned char>(*p);
          // Every byte of a multi-byte UTF-8 character is 0x80 or above, so those bytes are
          // skipped along with control codes.
          if (c >= 0x20 && c < 0x7F) desktop_.DeliverKeyPress(static_cast<char>(c));
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
        break;
      default:
        break;
    }
  }
}

}  // namespace skin
