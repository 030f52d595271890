// The stand-in emulator's window on SDL. See Window.h.

#include "tools/lx-sim/Window.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace lxsim {

// Holds the SDL handles together with the picture size. width and height are the texture's size,
// not the window's, which is twice as large.
struct SimWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
};

SimWindow::SimWindow(const char* title, int width, int height) : impl_(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("No display: ") + SDL_GetError());
  impl_->width = width;
  impl_->height = height;
  // The window is opened at twice the picture size. The texture keeps the picture size, and
  // SDL_RenderCopy with null rectangles stretches it to fill the window.
  impl_->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * 2,
                                   height * 2, 0);
  if (impl_->window) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
  if (impl_->renderer)
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
  // Each step runs only when the one before it succeeded, so a null texture means some step
  // failed. The error text is copied first because Release calls more SDL functions.
  if (!impl_->texture) {
    const std::string why = SDL_GetError();
    Release(*impl_);
    throw std::runtime_error("Cannot open the emulator window: " + why);
  }
}

SimWindow::~SimWindow() {
  Release(*impl_);
}

// Destroys the handles in the reverse order of their creation. It resets impl so the handles read
// as null, and balances the constructor's SDL_InitSubSystem.
void SimWindow::Release(Impl& impl) {
  if (impl.texture) SDL_DestroyTexture(impl.texture);
  if (impl.renderer) SDL_DestroyRenderer(impl.renderer);
  if (impl.window) SDL_DestroyWindow(impl.window);
  impl = Impl{};
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SimWindow::Pump() {
  SDL_Event e;
  bool open = true;
  // Drains every pending event instead of stopping at the first close, so the queue is empty after
  // each call.
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      open = false;
  }
  return open;
}

void SimWindow::Present(const platform::Bitmap& picture) {
  // A picture of another size is ignored rather than scaled. Rows are taken as tightly packed: the
  // pitch is width Colours.
  if (picture.Width() != impl_->width || picture.Height() != impl_->height) return;
  SDL_UpdateTexture(impl_->texture, nullptr, picture.Pixels().data(),
                    impl_->width * static_cast<int>(sizeof(platform::Colour)));
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);
}

}  // namespace lxsim
