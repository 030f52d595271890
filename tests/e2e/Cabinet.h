#pragma once
// A real cabinet for end-to-end tests: a temporary root with a catalogue made by ludrix-catalog,
// the programs of the build started as child processes (headless), and small helpers to post
// window messages, feed a panel script and read CALC.INI from disk.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TempDir.h"

extern char** environ;

namespace e2e {

inline std::filesystem::path Bin(const std::string& name) {
  return std::filesystem::path(LUDRIX_BUILD_DIR) / "bin" / name;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Polls cond every 50 ms for up to seconds; true once it holds.
inline bool WaitFor(const std::function<bool()>& cond, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return cond();
}

// A child process; its standard input can be a pipe the test writes to.
class Child {
 public:
  Child(const std::vector<std::string>& argv, bool pipeInput = false) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (pipeInput && ::pipe(fds) == 0) {
      posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
      posix_spawn_file_actions_addclose(&actions, fds[1]);
      posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (fds[0] >= 0) {
      ::close(fds[0]);
      input_ = fds[1];
    }
  }
  ~Child() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  void Write(const std::string& text) {
    if (input_ >= 0) (void)!::write(input_, text.data(), text.size());
  }
  // The exit status once the process has ended within seconds; nullopt if it still runs.
  std::optional<int> WaitExit(double seconds) {
    WaitFor([&] { return Poll(); }, seconds);
    return status_;
  }
  bool Running() { return !Poll(); }

 private:
  bool Poll() {
    if (status_) return true;
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    return status_.has_value();
  }
  pid_t pid_ = -1;
  int input_ = -1;
  std::optional<int> status_;
};

inline int Run(const std::vector<std::string>& argv) {
  Child c(argv);
  auto st = c.WaitExit(60);
  return st ? *st : -1;
}

class Cabinet {
 public:
  explicit Cabinet(const std::string& csv =
                       "NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer\n"
                       "alpha,Alpha Attack,GR1,5,0,1\nbravo,Bravo Blast,GR1,9,0,2\n"
                       "charlie,Charlie Chase,GR1,1,0,1\n") {
    root = dir.path() / "root";
    runtime = dir.path() / "run";
    std::filesystem::create_directories(root / "drive_c/lx");
    std::filesystem::create_directories(root / "drive_c/WINDOWS");
    std::filesystem::create_directories(root / "drive_d");
    std::filesystem::create_directories(root / "dosdevices");
    ::setenv("LUDRIX_ROOT", root.c_str(), 1);
    ::setenv("LUDRIX_RUNTIME", runtime.c_str(), 1);
    ::setenv("LUDRIX_SKINS", (std::filesystem::path(LUDRIX_BUILD_DIR) / "skins").c_str(), 1);
    std::ofstream(dir.path() / "games.csv") << csv;
    Run({Bin("ludrix-catalog").string(), "create"});
    Run({Bin("ludrix-catalog").string(), "import", (dir.path() / "games.csv").string()});
    ini = root / "drive_c/WINDOWS/CALC.INI";
    screenshot = dir.path() / "screen.png";
  }

  ~Cabinet() {
    ludrix.reset();
    KillProgramsUnder(root);
  }

  // Ends every process whose program file lies under folder (the emulator a test's cabinet
  // started outlives the front-end otherwise, and would hold the test's output open).
  static int KillProgramsUnder(const std::filesystem::path& folder) {
    int killed = 0;
    std::error_code ec;
    const auto base = std::filesystem::weakly_canonical(folder, ec).string() + "/";
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
      if (ec || exe.string().rfind(base, 0) != 0) continue;
      ::kill(std::atoi(entry.path().filename().c_str()), SIGKILL);
      ++killed;
    }
    return killed;
  }

  // Today as CALC.INI stores it, so a test's cabinet does not run the game rotation.
  static std::string Today() {
    const std::time_t now = std::time(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d/%m/%Y", std::localtime(&now));
    return buf;
  }

  void WriteIni(const std::string& text) { std::ofstream(ini) << text; }
  std::string Ini() { return ReadFile(ini); }
  // The integer value of a CALC.INI key as stored now, or nullopt.
  std::optional<int> IniValue(const std::string& key) {
    const std::string text = Ini();
    const auto at = text.find("\n" + key + "=");
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(text.c_str() + at + key.size() + 2);
  }

  // Starts the front-end headless and waits until its window answers.
  bool StartLudrix(const std::vector<std::string>& extra = {"--virtual-panel"}) {
    std::vector<std::string> argv = {Bin("ludrix").string(), "--headless", "--screenshot",
                                     screenshot.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ludrix = std::make_unique<Child>(argv);
    return WaitFor([&] { return Post(0x400, 0, 0) && std::filesystem::exists(screenshot); }, 20);
  }
  bool Post(std::uint32_t msg, std::uint32_t w, std::int32_t l) {
    return Run({Bin("ludrix-post").string(), "TDbgFrm", std::to_string(msg), std::to_string(w),
                std::to_string(l)}) == 0;
  }

  test::TempDir dir;
  std::filesystem::path root, runtime, ini, screenshot;
  std::unique_ptr<Child> ludrix;
};

}  // namespace e2e
