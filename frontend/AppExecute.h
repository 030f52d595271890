#pragma once
// The two launcher components: start a program with a command line of a blank plus AppParam in
// a fixed current directory, keep what was started, never wait and never report a failure.

#include <memory>
#include <string>

#include "platform/Process.h"

namespace frontend {

// Stands between the launchers and the operating system so tests can see what was started.
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  virtual platform::StartedProcess Start(const std::string& programFile,
                                         const std::string& commandLine,
                                         const std::string& currentDirectory,
                                         platform::ShowWindow show) = 0;
  // True while a started process still runs.
  virtual bool Running(platform::StartedProcess& p) = 0;
};

class SystemProcessStarter final : public ProcessStarter {
 public:
  platform::StartedProcess Start(const std::string& programFile, const std::string& commandLine,
                                 const std::string& currentDirectory,
                                 platform::ShowWindow show) override;
  bool Running(platform::StartedProcess& p) override;
};

enum class LauncherKind {
  AppExecute,   // current directory "C:\LX", default window
  AppExecute2,  // current directory "C:\", hidden
};

class TAppExecute final {
 public:
  TAppExecute(ProcessStarter& starter, LauncherKind kind) : starter_(starter), kind_(kind) {}
  std::string AppName;
  std::string AppParam;
  // Main thread. Starts AppName; a missing program starts nothing and reports nothing.
  void Execute();
  platform::StartedProcess& ProcessInfo() { return process_; }

 private:
  ProcessStarter& starter_;
  LauncherKind kind_;
  platform::StartedProcess process_;
};

}  // namespace frontend
