/*
 * Passes process starts and liveness checks through to the platform layer, and starts AppName with
 * a command line of a blank plus AppParam; the launcher kind chooses the current directory and
 * whether the window shows.
 */
#include "frontend/AppExecute.h"

namespace frontend {

platform::StartedProcess SystemProcessStarter::Start(const std::string& programFile,
                                                     const std::string& commandLine,
                                                     const std::string& currentDirectory,
                                                     platform::ShowWindow show) {
  return platform::StartProcess(programFile, commandLine, currentDirectory, show);
}

bool SystemProcessStarter::Running(platform::StartedProcess& p) {
  return platform::ProcessRunning(p);
}

void TAppExecute::Execute() {
  // AppExecute2 starts hidden in "C:\"; AppExecute starts with the default window in "C:\LX".
  const bool hidden = kind_ == LauncherKind::AppExecute2;
  const std::string directory = hidden ? "C:\\" : "C:\\LX";
  // Each launch overwrites process_, so ProcessInfo reports only the latest start.
  process_ = starter_.Start(AppName, " " + AppParam, directory,
                            hidden ? platform::ShowWindow::Hidden : platform::ShowWindow::Default);
}

}  // namespace frontend
