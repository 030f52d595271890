// The plain window on SDL: the picture is composed once into a software surface (background and
// the label's text with SDL_ttf, DejaVu Sans standing in for the form's font) and copied to the
// window's own surface whenever the window system shows it.

#include "platform/PlainWindow.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace platform {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kRegularFont = "DejaVuSans.ttf";
constexpr const char* kBoldFont = "DejaVuSans-Bold.ttf";

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Draws the label's text onto frame; false when the font or the text could not be rendered.
bool DrawLabel(SDL_Surface* frame, const PlainLabel& label) {
  if (label.text.empty()) return true;
  const bool ttfWasUp = TTF_WasInit() != 0;
  if (!ttfWasUp && TTF_Init() != 0) return false;
  bool drawn = false;
  const std::string file = std::string(kFontFolder) + (label.bold ? kBoldFont : kRegularFont);
  // At the library's 72 dots per inch a point is a pixel, so the size is the em height.
  if (TTF_Font* font = TTF_OpenFont(file.c_str(), label.pixelHeight)) {
    SurfacePtr text(TTF_RenderUTF8_Blended(
        font, label.text.c_str(), SDL_Color{label.color.r, label.color.g, label.color.b, 255}));
    if (text) {
      SDL_Rect to{label.left + (label.width - text->w) / 2, label.top, text->w, text->h};
      drawn = SDL_BlitSurface(text.get(), nullptr, frame, &to) == 0;
    }
    TTF_CloseFont(font);
  }
  if (!ttfWasUp) TTF_Quit();
  return drawn;
}

}  // namespace

struct PlainWindow::Sdl {
  SDL_Window* window = nullptr;
  SurfacePtr frame;
};

std::unique_ptr<PlainWindow> PlainWindow::Open(const PlainWindowSpec& spec, std::string* why) {
  auto fail = [&](const std::string& text) -> std::unique_ptr<PlainWindow> {
    if (why) *why = text;
    return nullptr;
  };
  if (spec.width <= 0 || spec.height <= 0) return fail("the window has no size");

  std::unique_ptr<PlainWindow> w(new PlainWindow);
  w->width_ = spec.width;
  w->height_ = spec.height;
  w->sdl_ = std::make_unique<Sdl>();
  w->sdl_->frame.reset(
      SDL_CreateRGBSurfaceWithFormat(0, spec.width, spec.height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!w->sdl_->frame) return fail(SDL_GetError());
  SDL_Surface* frame = w->sdl_->frame.get();
  SDL_FillRect(frame, nullptr,
               SDL_MapRGB(frame->format, spec.background.r, spec.background.g, spec.background.b));
  w->textDrawn_ = DrawLabel(frame, spec.label);
  w->pixels_.resize(static_cast<std::size_t>(spec.width) * spec.height);
  SDL_LockSurface(frame);
  for (int y = 0; y < spec.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(frame->pixels) + y * frame->pitch);
    for (int x = 0; x < spec.width; ++x) {
      w->pixels_[static_cast<std::size_t>(y) * spec.width + x] = row[x] & 0xFFFFFFu;
    }
  }
  SDL_UnlockSurface(frame);

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  w->sdl_->window =
      SDL_CreateWindow(spec.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       spec.width, spec.height, SDL_WINDOW_SHOWN);
  if (w->sdl_->window == nullptr) {
    const std::string text = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(text);
  }
  w->Present();
  return w;
}

PlainWindow::~PlainWindow() {
  if (sdl_ && sdl_->window) {
    SDL_DestroyWindow(sdl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void PlainWindow::Present() {
  SDL_Surface* target = SDL_GetWindowSurface(sdl_->window);
  // Without a surface (some drivers give none until shown) the next exposure draws it.
  if (target == nullptr) return;
  SDL_BlitSurface(sdl_->frame.get(), nullptr, target, nullptr);
  SDL_UpdateWindowSurface(sdl_->window);
}

void PlainWindow::Pump() {
  SDL_Event e;
  bool show = false;
  while (SDL_PollEvent(&e)) {
    // A close request (SDL_QUIT, the window's close button) is ignored: nothing cancels the
    // program this window belongs to.
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         e.window.event == SDL_WINDOWEVENT_RESTORED)) {
      show = true;
    }
  }
  if (show) Present();
}

PlainColor PlainWindow::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];
  return PlainColor{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                    static_cast<std::uint8_t>(p)};
}

}  // namespace platform
