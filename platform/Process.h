#pragma once
// Starting other programs the way the cabinet does: a Windows program path, a command line split
// at blanks into arguments, a Windows current directory; no waiting and no error shown. The
// process id is kept so the caller can tell when the program has ended.

#include <string>
#include <sys/types.h>

namespace platform {

struct StartedProcess {
  pid_t pid = -1;  // -1: not started
  bool Started() const { return pid > 0; }
};

enum class ShowWindow { Default, Hidden };

// Starts programFile (a Windows path, resolved) with commandLine split at blanks into arguments
// (argv[0] is the resolved program file) in the resolved currentDirectory. A program that does
// not exist or cannot be started gives a StartedProcess that is not started. Never blocks.
// The program file, the command line and the directory are each cut to 80 characters, as the
// cabinet's launchers hold them. Any thread.
StartedProcess StartProcess(const std::string& programFile, const std::string& commandLine,
                            const std::string& currentDirectory, ShowWindow show);

// True while the process started by us still runs; reaps it once it has ended.
bool ProcessRunning(StartedProcess& p);

// WinExec: runs a command; a ".bat" file runs with /bin/sh. Resolved current directory of the
// caller's choice. Returns the pid or -1.
pid_t WinExec(const std::string& commandLine, const std::string& currentDirectory);

}  // namespace platform
