// The updater's system calls on real window endpoints and real processes: the front-end's window
// is found whatever the case of its class, the quit message reaches it, and the batch file runs
// with the shell in the updater's own current directory.

#include "updater/UpdaterHost.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/EventLoop.h"
#include "platform/Message.h"
#include "platform/Paths.h"
#include "platform/WindowEndpoint.h"
#include "tests/updater/UpdaterRig.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class SystemHostTest : public ::testing::Test {
 protected:
  SystemHostTest() {
    fs::create_directories(dir_.path() / "root/drive_c");
    platform::SetRoots({dir_.path() / "root", dir_.path() / "run"});
  }
  TempDir dir_;
  SystemUpdaterHost host_;
};

class Received final : public platform::MessageTarget {
 public:
  void WndProc(const platform::Message& m) override { messages.push_back(m); }
  std::vector<platform::Message> messages;
};

TEST_F(SystemHostTest, TheQuitMessageReachesTheFrontEndsWindowWhateverTheCaseOfItsClass) {
  EXPECT_FALSE(host_.FindWindow("TdbgFrm").has_value());

  platform::RealClock clock;
  platform::EventLoop loop(clock, platform::EventLoop::Time::Real);
  Received target;
  const platform::Hwnd hwnd = loop.Register(&target);
  {
    platform::WindowEndpoint endpoint("TDbgFrm", loop, hwnd);
    const auto window = host_.FindWindow("TdbgFrm");
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(host_.PostMessage(*window, platform::WM_QUIT, 0, 0));
    // The quit message ends the front-end's loop; the bound only keeps a fault from hanging.
    EXPECT_FALSE(loop.RunFor(10000));
    EXPECT_TRUE(loop.QuitPosted());
  }
  EXPECT_FALSE(host_.FindWindow("TdbgFrm").has_value());
  loop.Unregister(hwnd);
}

TEST_F(SystemHostTest, ARuntimeFolderThatCannotHoldAWindowMeansNoFrontEndRatherThanAnError) {
  platform::SetRoots({dir_.path() / "root", dir_.path() / std::string(120, 'r')});
  EXPECT_FALSE(host_.FindWindow("TdbgFrm").has_value());
}

TEST_F(SystemHostTest, TheBatchFileRunsWithTheShellInTheUpdatersCurrentDirectory) {
  const fs::path record = dir_.path() / "batch.txt";
  const fs::path here = dir_.path() / "root/drive_c";
  const fs::path before = fs::current_path();
  fs::current_path(here);

  // Missing: nothing starts.
  EXPECT_FALSE(host_.WinExec("d:\\zarn.bat", ShowCommand::Maximized));

  // Not executable, as a batch file on a disc need not be: the shell reads it.
  fs::create_directories(dir_.path() / "root/drive_d");
  std::ofstream(dir_.path() / "root/drive_d/ZARN.BAT")
      << "pwd -P > '" << record.string() << ".part'; mv '" << record.string() << ".part' '"
      << record.string() << "'\n";
  EXPECT_TRUE(host_.WinExec("d:\\zarn.bat", ShowCommand::Maximized));
  fs::current_path(before);

  ASSERT_TRUE(test::WaitFor([&] { return fs::exists(record); }, 20));
  EXPECT_EQ(test::ReadLines(record), std::vector<std::string>{fs::canonical(here).string()});
}

}  // namespace
}  // namespace updater
