#pragma once
// What the updater asks of the system besides the reboot: finding the front-end's main window by
// its class, posting it a message, and starting the update batch file. The program uses the
// system's own; tests pass a recorder and run the updater's timers on virtual time.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/WindowEndpoint.h"

namespace updater {

// How the started program's window is shown. There are no console windows here, so the system
// host starts the program the same way for every mode.
enum class ShowCommand { Normal, Maximized };

class UpdaterHost {
 public:
  virtual ~UpdaterHost() = default;
  // The top-level window of a class (compared without regard to case), if one exists.
  virtual std::optional<platform::RemoteWindow> FindWindow(const std::string& className) = 0;
  // Posts a message to that window without waiting; false when it has gone.
  virtual bool PostMessage(const platform::RemoteWindow& window, std::uint32_t msg,
                           std::uint32_t wParam, std::int32_t lParam) = 0;
  // Starts a command line in the updater's own current directory (a ".bat" file runs with the
  // shell). True when the program was started.
  virtual bool WinExec(const std::string& commandLine, ShowCommand show) = 0;
};

class SystemUpdaterHost final : public UpdaterHost {
 public:
  std::optional<platform::RemoteWindow> FindWindow(const std::string& className) override;
  bool PostMessage(const platform::RemoteWindow& window, std::uint32_t msg, std::uint32_t wParam,
                   std::int32_t lParam) override;
  bool WinExec(const std::string& commandLine, ShowCommand show) override;
};

}  // namespace updater
