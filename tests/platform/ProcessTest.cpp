/*
 * Tests starting programs by DOS-style paths that map onto the drive_c and drive_d folders under
 * the test's own temporary root. Each test writes a shell script that records its $0, arguments,
 * folder or environment into out_. It then starts the script and polls ProcessRunning until the
 * script has ended, and compares the file. ProcState reads /proc to tell a zombie child from one
 * that has been reaped, which checks that ProcessRunning waits for finished children.
 */
#include "platform/Process.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempRoots;
using testing::WriteFile;

// Waits for a child to get somewhere; the bound only keeps a broken build from hanging.
bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The short sleep keeps the polling loop from spinning a core while the child works.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void WriteScript(const fs::path& p, const std::string& body) {
  WriteFile(p, "#!/bin/sh\n" + body);
  // Owner read, write and execute; without the execute bit the start fails, as the README.TXT case
  // below shows.
  fs::permissions(p, fs::perms::owner_all);
}

// "Z" while the process is a zombie, "" once it has gone.
std::string ProcState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all;
  std::getline(in, all);
  // The stat line is "pid (name) state ...", and the name may hold spaces or parentheses, so the
  // search runs from the last ')'. For "123 (quick.sh) Z 1 ..." close is 13 and the state is at
  // 15, giving "Z". A gone process leaves the line empty, so npos yields "".
  const auto close = all.rfind(')');
  return close == std::string::npos ? "" : all.substr(close + 2, 1);
}

class ProcessTest : public ::testing::Test {
 protected:
  TempRoots roots_;
  fs::path out_ = roots_.base() / "out.txt";
};

TEST_F(ProcessTest, MissingProgramIsNotStartedAndNothingIsPrinted) {
  WriteFile(roots_.root() / "drive_c/lx/readme.txt", "not a program");
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  StartedProcess missing =
      StartProcess("C:\\LX\\LX.EXE", " -game x", "C:\\LX", ShowWindow::Default);
  StartedProcess notExecutable =
      StartProcess("C:\\LX\\README.TXT", "", "C:\\LX", ShowWindow::Default);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(missing.Started());
  EXPECT_FALSE(notExecutable.Started());
  EXPECT_FALSE(ProcessRunning(missing));
  // WinExec reports failure as -1 rather than a pid.
  EXPECT_EQ(WinExec("D:\\ZARN.BAT", "C:\\"), -1);
}

TEST_F(ProcessTest, ArgumentsFolderAndEnvironmentOfAStartedProgram) {
  WriteScript(roots_.root() / "drive_c/lx/lx.exe",
              "{ echo \"$0\"; for a in \"$@\"; do echo \"[$a]\"; done; pwd -P; "
              "echo \"$LUDRIX_ROOT\"; } > '" +
                  out_.string() + "'\n");
  StartedProcess p =
      StartProcess("C:\\LX\\LX.EXE", "  -game  pacman\t-x ", "c:\\Lx", ShowWindow::Hidden);
  ASSERT_TRUE(p.Started());
  ASSERT_TRUE(WaitUntil([&] { return !ProcessRunning(p); }));
  // pwd -P resolves links, so the expected folder must be canonical too.
  const std::string dir = fs::canonical(roots_.root() / "drive_c/lx").string();
  EXPECT_EQ(ReadFile(out_), (roots_.root() / "drive_c/lx/lx.exe").string() +
                                "\n[-game]\n[pacman]\n[-x]\n" + dir + "\n" +
                                roots_.root().string() + "\n");
}

TEST_F(ProcessTest, CommandLineAndFolderAreCutAtEightyCharacters) {
  WriteScript(roots_.root() / "drive_c/run.sh",
              "for a in \"$@\"; do echo \"$a\"; done > '" + out_.string() + "'\n");
  const std::string word(100, 'a');
  // The line is a space plus 100 letters; cut to 80 characters it keeps the space and 79 letters.
  StartedProcess p = StartProcess("C:\\RUN.SH", " " + word, "C:\\", ShowWindow::Default);
  ASSERT_TRUE(p.Started());
  ASSERT_TRUE(WaitUntil([&] { return !ProcessRunning(p); }));
  EXPECT_EQ(ReadFile(out_), std::string(79, 'a') + "\n");

  // A folder name past the limit is cut too, so the start fails on the missing folder.
  const std::string longDir = "C:\\" + std::string(77, 'd') + "XYZ";
  fs::create_directories(roots_.root() / "drive_c" / (std::string(77, 'd') + "XYZ"));
  EXPECT_FALSE(StartProcess("C:\\RUN.SH", "", longDir, ShowWindow::Default).Started());
  // A missing folder is a failure to start.
  EXPECT_FALSE(StartProcess("C:\\RUN.SH", "", "C:\\NOWHERE", ShowWindow::Default).Started());
}

TEST_F(ProcessTest, ProcessRunningFollowsTheProgramAndChildrenAreReaped) {
  const fs::path stop = roots_.base() / "stop";
  WriteScript(roots_.root() / "drive_c/wait.sh",
              "while [ ! -e '" + stop.string() + "' ]; do sleep 0.01; done\n");
  WriteScript(roots_.root() / "drive_c/quick.sh", "exit 3\n");
  StartedProcess waiting = StartProcess("C:\\WAIT.SH", "", "C:\\", ShowWindow::Default);
  ASSERT_TRUE(waiting.Started());
  EXPECT_TRUE(ProcessRunning(waiting));

  // A program nobody asks about becomes a zombie, and the next call reaps it.
  StartedProcess quick = StartProcess("C:\\QUICK.SH", "", "C:\\", ShowWindow::Default);
  ASSERT_TRUE(quick.Started());
  ASSERT_TRUE(WaitUntil([&] { return ProcState(quick.pid) == "Z"; }));
  EXPECT_TRUE(ProcessRunning(waiting));
  // The reap came from asking about waiting, not quick, so any query collects every finished
  // child.
  EXPECT_EQ(ProcState(quick.pid), "");

  WriteFile(stop, "");
  ASSERT_TRUE(WaitUntil([&] { return !ProcessRunning(waiting); }));
  EXPECT_EQ(ProcState(waiting.pid), "");
  EXPECT_FALSE(ProcessRunning(waiting));
}

TEST_F(ProcessTest, WinExecRunsBatchFilesWithTheShellInTheGivenFolder) {
  // Written without WriteScript, so the file has neither "#!" nor the execute bit, yet it still
  // runs through the shell.
  WriteFile(roots_.root() / "drive_d/Zarn.Bat",
            "{ echo \"$0\"; echo \"$1\"; pwd -P; } > '" + out_.string() + "'\n");
  fs::create_directories(roots_.root() / "drive_c");
  // The path's case differs from Zarn.Bat on disk, and the word after the double space arrives as
  // $1.
  const pid_t pid = WinExec("d:\\ZARN.BAT  now", "C:\\");
  ASSERT_GT(pid, 0);
  // Wraps the bare pid so ProcessRunning can poll it.
  StartedProcess p{pid};
  ASSERT_TRUE(WaitUntil([&] { return !ProcessRunning(p); }));
  EXPECT_EQ(ReadFile(out_), (roots_.root() / "drive_d/Zarn.Bat").string() + "\nnow\n" +
                                fs::canonical(roots_.root() / "drive_c").string() + "\n");
}

}  // namespace
}  // namespace platform
