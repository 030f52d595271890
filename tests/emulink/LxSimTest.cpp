// The emulator stand-in driven the way the front-end drives it: real mailslots, the real "SHM",
// a stand-in for the main window's endpoint on a test loop, and the configuration tool and the
// screen watch of this subsystem on the front-end's side.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "emulink/EmulatorChannels.h"
#include "emulink/FrmCheck.h"
#include "emulink/ThrComp.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "platform/EventLoop.h"
#include "platform/Paths.h"
#include "platform/WindowEndpoint.h"
#include "tests/emulink/EmulinkRig.h"

// Passed to posix_spawn so lx-sim gets this process's environment.
extern char** environ;

namespace emulink {
namespace {

using namespace std::chrono_literals;
using namespace emulink::testing;

const std::string kLxSim = std::string(LUDRIX_BUILD_DIR) + "/bin/lx-sim";

// Waits for cond, checking every few milliseconds; false on time-out.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
  // cond is checked before each deadline test, so a true cond wins even at a zero limit; this
  // polls in real time, not the virtual clock.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Owns one spawned lx-sim; the destructor kills and reaps it unless Wait already saw it end.
class Process final {
 public:
  explicit Process(std::vector<std::string> args) {
    args.insert(args.begin(), kLxSim);
    std::vector<char*> argv;
    // The pointers point into args, which lives until posix_spawn returns; a failed spawn is a
    // test failure and leaves pid_ at -1.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, kLxSim.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  }
  ~Process() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Sends sig without waiting; tests follow it with Wait.
  void Signal(int sig) { ::kill(pid_, sig); }
  // The exit status once the program has ended; -1 when it did not end in time or was killed.
  int Wait(std::chrono::milliseconds limit = 10s) {
    int status = 0;
    // WNOHANG keeps waitpid from blocking, so the time limit holds; once reaped, pid_ is set to -1
    // so the destructor does nothing.
    const bool ended = WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) return -1;
    pid_ = -1;
    // A program ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// The main window as lx-sim finds it: class "TDbgFrm", its messages kept in order.
class MainWindow final : public platform::MessageTarget {
 public:
  // received is emptied by Await; all keeps everything for counting afterwards.
  void WndProc(const platform::Message& m) override {
    received.push_back(m);
    all.push_back(m);
  }
  std::vector<platform::Message> received;  // not yet taken by Await
  std::vector<platform::Message> all;
};

class LxSimTest : public ::testing::Test {
 protected:
  LxSimTest() {
    // Short paths: socket addresses hold at most 107 bytes.
    platform::SetRoots({folder.path() / "root", folder.path() / "run"});
    std::filesystem::create_directories(folder.path() / "root");
    log = folder.path() / "lx.log";
    endpoint = std::make_unique<platform::WindowEndpoint>("TDbgFrm", loop, hwnd);
  }

  std::unique_ptr<Process> Start(std::vector<std::string> extra,
                                 const std::string& name = "galaxa") {
    // The test options come first, then the fixed flags, with the game name last.
    std::vector<std::string> args = {"--headless", "--log", log.string(), "--load-ms", "200"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const char* a : {"-noswitchbpp", "-noswitchres", "-notriplebuffer", "-sr", "22050"})
      args.push_back(a);
    args.push_back(name);
    return std::make_unique<Process>(args);
  }

  // Rereads the whole log each call, so LogHas sees lines lx-sim appends while running.
  std::string LogText() const {
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool LogHas(const std::string& text, std::chrono::milliseconds limit = 10s) const {
    return WaitUntil([&] { return LogText().find(text) != std::string::npos; }, limit);
  }
  // Waits for a message to the main window matching pred; it and the ones before it are taken.
  std::optional<platform::Message> Await(const std::function<bool(const platform::Message&)>& pred,
                                         std::chrono::milliseconds limit = 10s) {
    std::optional<platform::Message> found;
    WaitUntil(
        [&] {
          // Queued messages reach MainWindow only when the loop is run on this thread.
          loop.ProcessPending();
          for (std::size_t i = 0; i < window.received.size(); ++i) {
            if (pred(window.received[i])) {
              found = window.received[i];
              // The match and every earlier message are dropped, so the next Await starts after
              // it; nullopt on time-out.
              window.received.erase(window.received.begin(),
                                    window.received.begin() + static_cast<std::ptrdiff_t>(i) + 1);
              return true;
            }
          }
          return false;
        },
        limit);
    return found;
  }
  std::optional<platform::Message> AwaitReport(std::uint32_t w) {
    return Await([w](const platform::Message& m) {
      return m.msg == input::WM_EMULATOREVENT && m.wParam == w;
    });
  }
  void Key(std::uint32_t value) {
    // ASSERT inside a helper ends only the helper, not the test.
    ASSERT_TRUE(SendRecord(mailslots, kKeyMailslot, input::KeyMask{value}.Serialize()));
  }
  void Pulse(std::uint32_t value) {
    // Holds the mask for 60 ms, then releases it for 60 ms.
    Key(value);
    std::this_thread::sleep_for(60ms);
    Key(0);
    std::this_thread::sleep_for(60ms);
  }

  TempDir folder;
  std::filesystem::path log;
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  MainWindow window;
  platform::Hwnd hwnd = loop.Register(&window);
  std::unique_ptr<platform::WindowEndpoint> endpoint;  // bound once the roots are set
  platform::RuntimeMailslots mailslots;
};

TEST_F(LxSimTest, ReportsLoadingAsksForTheCaptureAndEndsOnTheLeaveBit) {
  auto sim = Start({});
  // Twenty progress reports, wParam 1 to 20, each with lParam 20, come before the capture request.
  for (std::uint32_t n = 1; n <= 20; ++n) {
    const auto m = AwaitReport(n);
    ASSERT_TRUE(m) << "progress " << n;
    EXPECT_EQ(m->lParam, 20);
  }
  const auto capture = Await([](const platform::Message& m) { return m.msg == input::WM_GAMEKEY; });
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->wParam, input::kGameKeyCapture);

  Key(input::kKeyLeaveGame);
  const auto end = AwaitReport(kEndReport);
  ASSERT_TRUE(end);
  // The leave bit ends the program with an end report of 1000 and exit status 0.
  EXPECT_EQ(end->lParam, 1000);
  EXPECT_EQ(sim->Wait(), 0);
  EXPECT_NE(LogText().find("KEY 00800000"), std::string::npos);
}

TEST_F(LxSimTest, TerminationStillReportsTheEnd) {
  auto sim = Start({});
  ASSERT_TRUE(LogHas("READY galaxa"));
  // Termination must still produce the end report and exit status 0.
  sim->Signal(SIGTERM);
  EXPECT_TRUE(AwaitReport(kEndReport));
  EXPECT_EQ(sim->Wait(), 0);
}

TEST_F(LxSimTest, ABadGameNameEndsAtOnceWithTheEndReport) {
  // No log here; a bad name exits with 2 and still reports the end.
  Process sim({"--headless", "-sr", "22050", "../etc"});
  EXPECT_EQ(sim.Wait(), 2);
  EXPECT_TRUE(AwaitReport(kEndReport));
}

TEST_F(LxSimTest, KeepsItsOwnCoinsAndReportsEachStartWithACoin) {
  auto sim = Start({});
  ASSERT_TRUE(LogHas("SCREEN start"));
  // Trace: start without a coin does nothing; coin then start begins player 1; a second coin then
  // start while player 1 plays starts nothing; the Coin2 pulse starts player 2.
  Pulse(input::kKeyStart1);  // no coin in the game: nothing starts
  Pulse(input::kKeyCoin1);
  Pulse(input::kKeyStart1);
  ASSERT_TRUE(AwaitReport(kPlayer1Started));
  Pulse(input::kKeyCoin1);
  Pulse(input::kKeyStart1);  // player 1 plays already: the coin stays in the game
  Pulse(input::kKeyCoin2);   // coin and player 2 start in one mask
  ASSERT_TRUE(AwaitReport(kPlayer2Started));
  Pulse(input::kKeyStart2);  // player 2 plays already
  Key(input::kKeyLeaveGame);
  ASSERT_TRUE(AwaitReport(kEndReport));
  EXPECT_EQ(sim->Wait(), 0);

  const std::string text = LogText();
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    // Searching again from at + 1 counts every occurrence.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("START player=1"), 1u);
  EXPECT_EQ(count("START player=2"), 1u);
  EXPECT_NE(text.find("SCREEN play"), std::string::npos);
  auto reports = [&](std::uint32_t w) {
    return std::count_if(window.all.begin(), window.all.end(), [w](const platform::Message& m) {
      return m.msg == input::WM_EMULATOREVENT && m.wParam == w;
    });
  };
  EXPECT_EQ(reports(kPlayer1Started), 1);
  EXPECT_EQ(reports(kPlayer2Started), 1);
}

TEST_F(LxSimTest, LogsEveryRecordAndRefusesOnesOfAnotherSize) {
  WatchFlags watch;
  // The tool and lx-sim share the real mailslots, so each record the tool sends shows up in
  // lx-sim's log.
  TFrmCheck tool({loop, mailslots, watch, folder.path(), nullptr});
  auto sim = Start({});
  ASSERT_TRUE(LogHas("READY"));
  tool.ShowOverlay(1, "Press P1 to Start\nany other to Exit\n  Credits: 3");
  tool.ShowOverlay(2, "Credits 3");
  tool.BtcompareClick();
  // A 100-byte record on the capture mailslot is refused and logged with its size.
  ASSERT_TRUE(SendRecord(mailslots, kCaptureMailslot, Bytes(100, 1)));
  ASSERT_TRUE(LogHas("BADRECORD MAMEINP 100"));
  const std::string text = LogText();
  // Newlines in overlay text appear escaped as \n in the log.
  EXPECT_NE(text.find("OVERLAY command=1 slot1=1,1 \"Press P1 to Start\\nany other to Exit\\n  "
                      "Credits: 3\" slot2=0,0 \"\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("slot1=0,0 \"Press P1 to Start"), std::string::npos)
      << "showing slot 2 keeps slot 1's text";
  EXPECT_NE(text.find("CAPTURE command=1 second=0 handles=1,2,3,4,5,6,7"), std::string::npos);
}

TEST_F(LxSimTest, TheStartScreenIsRecognisedThroughTheSharedMemoryAndThePlayScreenIsNot) {
  // The front-end's side: "SHM", recognition files made by lx-sim, the tool and the watch.
  ASSERT_EQ(Process({"--make-recognition", folder.path().string(), "galaxa"}).Wait(), 0);
  WatchFlags watch;
  TFrmCheck tool({loop, mailslots, watch, folder.path(), nullptr});
  tool.PrepareRecognition("galaxa");
  EXPECT_EQ(tool.RegionWidth, 10);
  EXPECT_EQ(tool.Capture.OffsetX, 2);
  // The watcher compares the shared patch memory with the tool's references and sets the watch
  // flags.
  TThrComp watcher{watch, tool.Regions, loop, tool.Handle(), nullptr};
  watcher.SetBlock(CreatePatchMemory());

  auto sim = Start({"--game-seconds", "60"});
  ASSERT_TRUE(Await([](const platform::Message& m) { return m.msg == input::WM_GAMEKEY; }));
  // Flags cleared before comparing starts, so any true comes from a pass.
  for (int k = 1; k <= 7; ++k) watch.Match(k) = false;
  tool.BtcompareClick();
  // Compares until region 7 matches, and then regions 1 to 6 must match too.
  ASSERT_TRUE(WaitUntil([&] {
    watcher.ComparePass();
    return watch.Match(7).load();
  })) << "start region not recognised";
  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(watch.Match(k).load()) << k;

  Pulse(input::kKeyCoin1);
  Pulse(input::kKeyStart1);
  ASSERT_TRUE(AwaitReport(kPlayer1Started));
  ASSERT_TRUE(LogHas("SCREEN play"));
  std::this_thread::sleep_for(100ms);  // a few frames of the play screen reach the block
  // Cleared again, then five passes 20 ms apart must all run and none may match the play screen.
  for (int k = 1; k <= 7; ++k) watch.Match(k) = false;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(watcher.ComparePass());
    std::this_thread::sleep_for(20ms);
  }
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(watch.Match(k).load()) << k;

  tool.BtStopCompClick();
  Key(input::kKeyLeaveGame);
  EXPECT_TRUE(AwaitReport(kEndReport));
}

TEST_F(LxSimTest, AGameEndsAfterItsTimeAndTheStartScreenComesBack) {
  auto sim = Start({"--game-seconds", "1"});
  ASSERT_TRUE(LogHas("SCREEN start"));
  Pulse(input::kKeyCoin1);
  Pulse(input::kKeyStart1);
  ASSERT_TRUE(LogHas("SCREEN play"));
  // With one game second, game over must come within 5 s.
  ASSERT_TRUE(LogHas("SCREEN gameover", 5s));
  const std::string text = LogText();
  ASSERT_TRUE(
      WaitUntil([&] { return LogText().rfind("SCREEN start") > text.find("SCREEN gameover"); }));
  Pulse(input::kKeyCoin1);
  Pulse(input::kKeyStart1);  // a new game for the same player
  ASSERT_TRUE(WaitUntil([&] {
    const std::string t = LogText();
    // Different first and last positions mean "START player=1" appears at least twice.
    return t.find("START player=1") != t.rfind("START player=1");
  }));
  sim->Signal(SIGTERM);
  EXPECT_EQ(sim->Wait(), 0);
}

TEST_F(LxSimTest, RecognitionFilesAreTheToolsOwnFormat) {
  // One run writes files for both games with a start-up time of 12.
  ASSERT_EQ(Process({"--make-recognition", folder.path().string(), "--startup-seconds", "12",
                     "galaxa", "pacman"})
                .Wait(),
            0);
  for (const char* name : {"galaxa", "pacman"}) {
    ASSERT_EQ(std::filesystem::file_size(folder.path() / (std::string(name) + ".xy")), 216u);
    for (int k = 1; k <= 7; ++k)
      EXPECT_TRUE(std::filesystem::exists(folder.path() /
                                          (std::string(name) + "t" + std::to_string(k) + ".bmp")));
  }
  WatchFlags watch;
  TFrmCheck tool({loop, mailslots, watch, folder.path(), nullptr});
  // The tool loads lx-sim's files: start-up 12 and a region 10 wide.
  ASSERT_TRUE(tool.LoadRecognition("pacman"));
  EXPECT_EQ(tool.StartUpSeconds(), 12);
  EXPECT_EQ(tool.Capture.Rect(1).Right - tool.Capture.Rect(1).Left, 10);
  // Two games, two start screens: their start-region references differ.
  EXPECT_NE(platform::LoadBmp(folder.path() / "galaxat7.bmp"),
            platform::LoadBmp(folder.path() / "pacmant7.bmp"));
  // A name with a slash makes lx-sim fail.
  EXPECT_NE(Process({"--make-recognition", folder.path().string(), "bad/name"}).Wait(), 0);
}

}  // namespace
}  // namespace emulink
