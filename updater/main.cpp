// Program entry of the updater: the form with its timers on the real clock, its window when a
// display exists, and the message loop. The command line ("  >NULL" from the front-end) is
// ignored. The program never ends by itself; the reboot ends it.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/Paths.h"
#include "platform/PlainWindow.h"
#include "platform/Reboot.h"
#include "updater/Form1.h"
#include "updater/UpdaterHost.h"

namespace {

constexpr platform::Millis kWindowPumpPeriod = 100;

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  platform::SetRoots(platform::RootsFromEnvironment());
  if (const char* headless = std::getenv("LUDRIX_HEADLESS");
      headless != nullptr && *headless != '\0' && std::strcmp(headless, "0") != 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }

  platform::RealClock clock;
  platform::EventLoop loop(clock, platform::EventLoop::Time::Real);
  updater::SystemUpdaterHost host;
  platform::SystemPowerControl power;
  updater::TForm1 form(updater::Form1Parts{loop, host, power});

  // The update goes on without a window: nobody needs to see "Please Wait" for it to work.
  std::string why;
  std::unique_ptr<platform::PlainWindow> window =
      platform::PlainWindow::Open(updater::WindowSpec(form), &why);
  if (!window) std::fprintf(stderr, "patchor: no window (%s)\n", why.c_str());
  platform::Timer pump(loop, kWindowPumpPeriod, window != nullptr);
  pump.OnTimer = [&] { window->Pump(); };

  return loop.Run();
}
