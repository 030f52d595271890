// The updater's system calls on this machine: the platform's window endpoints and process start.

#include <exception>

#include "platform/Process.h"
#include "updater/UpdaterHost.h"

namespace updater {

std::optional<platform::RemoteWindow> SystemUpdaterHost::FindWindow(const std::string& className) {
  try {
    return platform::FindWindow(className);
  } catch (const std::exception&) {
    // A runtime folder that cannot hold an endpoint cannot hold the front-end's either: there is
    // no window to find, and the updater must go on to the reboot.
    return std::nullopt;
  }
}

bool SystemUpdaterHost::PostMessage(const platform::RemoteWindow& window, std::uint32_t msg,
                                    std::uint32_t wParam, std::int32_t lParam) {
  return platform::PostMessage(window, msg, wParam, lParam);
}

bool SystemUpdaterHost::WinExec(const std::string& commandLine, ShowCommand /*show*/) {
  // An empty folder keeps the updater's own current directory for the started program.
  return platform::WinExec(commandLine, "") > 0;
}

}  // namespace updater
