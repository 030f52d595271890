#pragma once
// The stand-in emulator's own window, when a display is available: its picture at twice the
// size. Closing the window ends the emulator.

#include <memory>

#include "platform/Bitmap.h"

namespace lxsim {

class SimWindow final {
 public:
  // Throws std::runtime_error when no window can be opened.
  SimWindow(const char* title, int width, int height);
  ~SimWindow();
  SimWindow(const SimWindow&) = delete;
  SimWindow& operator=(const SimWindow&) = delete;

  // Handles the window's events; false once it was closed.
  bool Pump();
  void Present(const platform::Bitmap& picture);

 private:
  struct Impl;
  static void Release(Impl& impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lxsim
