// Starting programs: posix_spawn of the resolved program file, so a failure to start (no such
// file, not executable, no such folder) comes back as a result instead of a child that dies.
// Every child we start is kept in a table and reaped by the next call into this unit, so
// programs nobody asks about (the updater, the start-up program) never stay as zombies.

#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "platform/Paths.h"
#include "platform/SpawnSetup.h"

extern char** environ;

namespace platform {

namespace {

// The launcher components of the cabinet hold the program file, the command line and the
// directory in fixed buffers of 80 characters; longer values are cut, not refused.
constexpr std::size_t kLauncherLimit = 80;

std::mutex g_children_mutex;
std::set<pid_t> g_children;  // started by us and not yet reaped

// Reaps every child of ours that has ended.
void ReapLocked() {
  for (auto it = g_children.begin(); it != g_children.end();) {
    int status = 0;
    const pid_t r = ::waitpid(*it, &status, WNOHANG);
    if (r == *it || (r < 0 && errno == ECHILD)) {
      it = g_children.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<std::string> SplitAtBlanks(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = s[s.size() - suffix.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
  }
  return true;
}

// Spawns file with args in folder (empty: ours). -1 when it could not be started.
pid_t Spawn(const std::string& file, const std::vector<std::string>& args,
            const std::filesystem::path& folder) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const SpawnSetup setup(folder);

  std::lock_guard lock(g_children_mutex);
  ReapLocked();
  pid_t pid = -1;
  const int rc =
      ::posix_spawn(&pid, file.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  if (rc != 0) return -1;
  g_children.insert(pid);
  return pid;
}

std::filesystem::path Folder(const std::string& windowsFolder) {
  return windowsFolder.empty() ? std::filesystem::path() : ResolvePath(windowsFolder);
}

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

StartedProcess StartProcess(const std::string& programFile, const std::string& commandLine,
                            const std::string& currentDirectory, ShowWindow /*show: no windows*/) {
  const std::filesystem::path program = ResolvePath(programFile.substr(0, kLauncherLimit));
  // A missing program is not an error anyone sees: the caller just finds nothing started.
  if (!IsFile(program)) return {};
  std::vector<std::string> args{program.string()};
  for (std::string& a : SplitAtBlanks(commandLine.substr(0, kLauncherLimit))) {
    args.push_back(std::move(a));
  }
  StartedProcess p;
  p.pid = Spawn(program.string(), args, Folder(currentDirectory.substr(0, kLauncherLimit)));
  return p;
}

bool ProcessRunning(StartedProcess& p) {
  if (!p.Started()) return false;
  std::lock_guard lock(g_children_mutex);
  ReapLocked();
  return g_children.count(p.pid) != 0;
}

pid_t WinExec(const std::string& commandLine, const std::string& currentDirectory) {
  std::vector<std::string> words = SplitAtBlanks(commandLine);
  if (words.empty()) return -1;
  const std::filesystem::path program = ResolvePath(words[0]);
  if (!IsFile(program)) return -1;
  std::vector<std::string> args;
  std::string file;
  if (EndsWithNoCase(words[0], ".bat")) {
    // Batch files of the update disc are shell scripts here.
    file = "/bin/sh";
    args = {file, program.string()};
  } else {
    file = program.string();
    args = {file};
  }
  args.insert(args.end(), words.begin() + 1, words.end());
  return Spawn(file, args, Folder(currentDirectory));
}

}  // namespace platform
