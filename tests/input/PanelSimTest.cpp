// The panel-sim program driving the reader, as tests and operators use it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/input/ReaderRig.h"

// Passed to posix_spawn so panel-sim inherits the test's environment, including its roots.
extern char** environ;

namespace input::testing {
namespace {

const std::string kPanelSim = std::string(LUDRIX_BUILD_DIR) + "/bin/panel-sim";

// panel-sim with a pipe to its standard input.
class PanelSim {
 public:
  // The child reads the pipe as its standard input and closes the write end; without that close it
  // would keep its own input open and never see end of file. The parent keeps only the write end,
  // wrapped as a FILE.
  explicit PanelSim(std::vector<std::string> args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    args.insert(args.begin(), kPanelSim);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, kPanelSim.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    in_ = ::fdopen(fds[1], "w");
  }
  // Kills and reaps a program the test did not finish, so none outlives the test.
  ~PanelSim() {
    if (in_ != nullptr) std::fclose(in_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void Script(const std::string& text) {
    std::fputs(text.c_str(), in_);
    std::fflush(in_);
  }
  // Closes the script and waits for the program; its exit status.
  int Finish() {
    std::fclose(in_);
    in_ = nullptr;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The tests expect 0 here, so panel-sim must exit cleanly on SIGTERM.
  int Stop() {
    ::kill(pid_, SIGTERM);
    return Finish();
  }

 private:
  pid_t pid_ = -1;
  std::FILE* in_ = nullptr;
};

// A real TThrKeyb on termios ports under the test roots, posting to a recording poster. Errors are
// collected under the mutex.
struct Reader {
  explicit Reader(const TempRoots& roots) : ports(roots.root()) {
    reader.TargetWindow = kMainWindow;
    reader.OnError = [this](const std::string& m) {
      std::lock_guard lock(mutex);
      errors.push_back(m);
    };
  }
  // Stops and joins the reader thread before the ports, poster and flags it uses are destroyed.
  ~Reader() {
    reader.Terminate();
    reader.Join();
  }
  // Everything posted until pred holds for it.
  template <typename P>
  std::vector<Posted> Until(P pred) {
    EXPECT_TRUE(WaitUntil([&] {
      auto more = poster.Take();
      posted.insert(posted.end(), more.begin(), more.end());
      return pred(posted);
    }));
    return posted;
  }
  platform::TermiosPortFactory ports;
  platform::RuntimeMailslots slots;
  RecordingPoster poster;
  emulink::WatchFlags watch;
  TThrKeyb reader{ports, slots, poster, watch};
  std::vector<Posted> posted;
  std::mutex mutex;
  std::vector<std::string> errors;
};

std::size_t CountOf(const std::vector<Posted>& v, std::uint32_t code, std::int32_t l) {
  return std::count(v.begin(), v.end(), Posted{kMainWindow, WM_INPUTEVENT, code, l});
}

TEST(PanelSimTest, CreatedPtyDrivesTheReader) {
  TempRoots roots;
  PanelSim sim({"--create-pty", roots.com2().string(), "--stay"});
  // The reader is started only once the pty link exists, so it finds COM2 on its first open.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_symlink(roots.com2()); }));
  Reader r(roots);
  r.reader.Start();

  // A coin held for 30 frames is one coin; then the TV-mode frame and a held button.
  sim.Script(
      "# one coin\n"
      "press coin1\n"
      "repeat 29\n"
      "release coin1\n"
      "frame 02 FF FF FF FB 03\n"
      "press P2Button1\n"
      "repeat 4\n"
      "release p2button1\n"
      "press kcCoin2\n");
  // kcCoin2 comes last in the script, so once it is seen every earlier step has been decoded.
  const auto posted = r.Until([](const auto& v) { return CountOf(v, kcCoin2, 0) == 1; });
  EXPECT_EQ(CountOf(posted, kcCoin1, 0), 1u);
  EXPECT_EQ(CountOf(posted, kcTvMode, 0), 1u);
  // P2Button1 is held for five frames (press plus repeat 4), giving five events with lParam 50.
  EXPECT_EQ(CountOf(posted, kcP2Button1, 50), 5u);
  EXPECT_EQ(sim.Stop(), 0);
  // The line went with the program.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(roots.com2())));
}

TEST(PanelSimTest, HoldRateRepeatsTheStateWhileWaiting) {
  TempRoots roots;
  PanelSim sim({"--create-pty", roots.com2().string(), "--hold-rate", "200", "--stay"});
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_symlink(roots.com2()); }));
  Reader r(roots);
  r.reader.Start();
  sim.Script("press test\nwait 5000\n");
  // With --hold-rate the state frame is sent again during the wait, so the held test input keeps
  // posting.
  const auto posted = r.Until([](const auto& v) { return CountOf(v, kcTest, 50) >= 20; });
  EXPECT_EQ(CountOf(posted, kcTest, 0), CountOf(posted, kcTest, 50));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(PanelSimTest, PortWritesToAnExistingLine) {
  TempRoots roots;
  platform::Pty cable;
  cable.LinkAs(roots.com2());
  // A bare "COM2" must name the same line as its full path under the roots.
  PanelSim sim({"--port", "COM2"});
  sim.Script("press start1\nframe 02 03\n");
  EXPECT_EQ(sim.Finish(), 0);
  Bytes got(64);
  got.resize(cable.Read(got));
  // start1 clears bit 1, giving frame 0xFFFFFFFD, and then the raw bytes 02 03 follow unchanged.
  EXPECT_EQ(got, Concat({Frame(0xFFFFFFFD), Bytes{2, 3}}));
}

TEST(PanelSimTest, ScriptMistakeStopsWithItsLine) {
  TempRoots roots;
  platform::Pty cable;
  cable.LinkAs(roots.com2());
  PanelSim sim({"--port", roots.com2().string()});
  sim.Script("press coin1\npress coin9\npress coin2\n");
  // Exit code 2 marks a script mistake; only coin1's frame was sent before it.
  EXPECT_EQ(sim.Finish(), 2);
  Bytes got(64);
  got.resize(cable.Read(got));
  EXPECT_EQ(got, Frame(0xFFFFFFFE));  // the step after the mistake did not run
}

// Exit 2 for bad options (none, both --port and --create-pty, or --hold-rate 0) and exit 1 for a
// port that does not exist.
TEST(PanelSimTest, BadOptionsAndMissingPort) {
  TempRoots roots;
  EXPECT_EQ(PanelSim({}).Finish(), 2);
  EXPECT_EQ(PanelSim({"--port", "a", "--create-pty", "b"}).Finish(), 2);
  EXPECT_EQ(PanelSim({"--port", "a", "--hold-rate", "0"}).Finish(), 2);
  EXPECT_EQ(PanelSim({"--port", (roots.base() / "nothing").string()}).Finish(), 1);
}

}  // namespace
}  // namespace input::testing
