// The error report writes to standard error first, so the text is never lost even when the
// message box cannot be shown (no display, a headless run).

#include "platform/ErrorReport.h"

#include <SDL.h>
#include <errno.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<bool> g_window_available{false};
}  // namespace

void SetErrorWindowAvailable(bool available) {
  g_window_available = available;
}

bool ErrorWindowAvailable() {
  return g_window_available;
}

void ShowError(const std::string& text, Fatal fatal) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (g_window_available) {
    // The caption is the program's name, as on the cabinet's error boxes.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, program_invocation_short_name, text.c_str(),
                             nullptr);
  }
  if (fatal == Fatal::Yes) {
    std::fflush(stdout);
    std::_Exit(1);
  }
}

}  // namespace platform
