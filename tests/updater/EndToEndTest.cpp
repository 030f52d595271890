// The update disc end to end, with the real programs: the headless front-end started on a
// cabinet root whose D: drive holds the disc. The reboot goes to a command that records it.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/Message.h"
#include "platform/Paths.h"
#include "platform/WindowEndpoint.h"
#include "tests/updater/UpdaterRig.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using test::Alive;
using test::Bin;
using test::Child;
using test::NowSeconds;
using test::ReadLines;
using test::WaitFor;
using test::WriteScript;

// A cabinet root with a catalogue, an empty D: drive, and a folder for what the scripts record.
class Cabinet {
 public:
  Cabinet() {
    for (const char* sub : {"root/drive_c/lx", "root/drive_c/WINDOWS", "root/drive_d", "out"}) {
      fs::create_directories(dir_.path() / sub);
    }
    platform::SetRoots({Root(), dir_.path() / "run"});
    Child catalog({Bin("ludrix-catalog").string(), "create"}, Env());
    const auto status = catalog.WaitExit(60);
    EXPECT_TRUE(status && *status == 0) << "ludrix-catalog create";
  }

  fs::path Root() const { return dir_.path() / "root"; }
  fs::path Out(const std::string& name) const { return dir_.path() / "out" / name; }
  fs::path DriveC() const { return fs::canonical(Root() / "drive_c"); }

  std::map<std::string, std::string> Env() const {
    return {{"LUDRIX_ROOT", Root().string()},
            {"LUDRIX_RUNTIME", (dir_.path() / "run").string()},
            {"LUDRIX_REBOOT_COMMAND", "echo \"$(date +%s.%N) $LUDRIX_REBOOT_FLAGS $PPID\" >> '" +
                                          Out("reboots").string() + "'"}};
  }

  std::unique_ptr<Child> StartLudrix() const {
    return std::make_unique<Child>(
        std::vector<std::string>{Bin("ludrix").string(), "--headless", "--virtual-panel", "--root",
                                 Root().string(), "--screenshot", Out("screen.png").string()},
        Env());
  }

  // A script that writes one line to out/name without a reader ever seeing half of it.
  std::string Record(const std::string& name, const std::string& line) const {
    const std::string file = Out(name).string();
    return "echo \"" + line + "\" > '" + file + ".part' && mv '" + file + ".part' '" + file + "'\n";
  }

 private:
  test::TempDir dir_;
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The processes whose parent is pid, over all of its threads.
std::set<pid_t> ChildrenOf(pid_t pid) {
  std::set<pid_t> children;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    for (pid_t c; in >> c;) children.insert(c);
  }
  return children;
}

// Processes the test must not leave behind, killed and reaped at the end whatever happened.
struct Leftovers {
  ~Leftovers() {
    for (pid_t p : pids) {
      if (p > 0) ::kill(p, SIGKILL);
    }
    for (pid_t p : pids) {
      if (p > 0) ::waitpid(p, nullptr, 0);
    }
  }
  std::vector<pid_t> pids;
};

TEST(EndToEnd, TheDiscClosesTheFrontEndRunsTheBatchInTheRootOfCAndRebootsEvery20Seconds) {
  // The updater outlives the front-end that started it; as our orphan it can be reaped.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  Leftovers leftovers;
  Cabinet cabinet;
  // The disc's updater records its start, then becomes the real updater (same process).
  WriteScript(cabinet.Root() / "drive_d/Patchor.exe",
              cabinet.Record("patchor", "$$ $(date +%s.%N) $(pwd -P) $*") + "exec '" +
                  Bin("patchor").string() + "' \"$@\"\n");
  // A batch that would need a minute: the reboot comes before it is done.
  WriteScript(cabinet.Root() / "drive_d/zarn.bat",
              cabinet.Record("batch", "$$ $(date +%s.%N) $(pwd -P)") +
                  "i=0\nwhile [ $i -lt 60 ]; do sleep 1; i=$((i+1)); done\n"
                  "touch '" +
                  cabinet.Out("batch-done").string() + "'\n");

  auto ludrix = cabinet.StartLudrix();
  ASSERT_TRUE(ludrix->Started());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(cabinet.Out("patchor")); }, 30));
  const auto started = Words(test::ReadFile(cabinet.Out("patchor")));
  ASSERT_EQ(started.size(), 4u);
  const pid_t patchor = std::stoi(started[0]);
  leftovers.pids.push_back(patchor);
  const double t0 = std::stod(started[1]);
  EXPECT_EQ(started[2], cabinet.DriveC().string());
  EXPECT_EQ(started[3], ">NULL");

  // The front-end ends at the first close request.
  const auto status = ludrix->WaitExit(20);
  const double closed = NowSeconds();
  ASSERT_TRUE(status.has_value()) << "the front-end did not close";
  EXPECT_GT(closed - t0, 4.0);
  EXPECT_LT(closed - t0, 8.0);

  // The batch at 7 s, in the root of C:.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(cabinet.Out("batch")); }, 20));
  const auto batch = Words(test::ReadFile(cabinet.Out("batch")));
  ASSERT_EQ(batch.size(), 3u);
  leftovers.pids.push_back(std::stoi(batch[0]));
  EXPECT_GT(std::stod(batch[1]) - t0, 6.0);
  EXPECT_LT(std::stod(batch[1]) - t0, 10.0);
  EXPECT_EQ(batch[2], cabinet.DriveC().string());

  // The forced reboot at 27 s, asked by the updater, while the batch still runs.
  auto reboots = [&] { return ReadLines(cabinet.Out("reboots")); };
  ASSERT_TRUE(WaitFor([&] { return reboots().size() >= 1; }, 40));
  EXPECT_TRUE(Alive(std::stoi(batch[0])));
  EXPECT_FALSE(fs::exists(cabinet.Out("batch-done")));
  const auto first = Words(reboots()[0]);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_GT(std::stod(first[0]) - t0, 25.5);
  EXPECT_LT(std::stod(first[0]) - t0, 31.0);
  EXPECT_EQ(first[1], "6");
  EXPECT_EQ(std::stoi(first[2]), patchor);

  // Refused (the command only records it), so asked again 20 s later while the updater runs.
  ASSERT_TRUE(WaitFor([&] { return reboots().size() >= 2; }, 30));
  const auto second = Words(reboots()[1]);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_GT(std::stod(second[0]) - std::stod(first[0]), 19.0);
  EXPECT_LT(std::stod(second[0]) - std::stod(first[0]), 22.0);
  EXPECT_EQ(second[1], "6");
  EXPECT_TRUE(Alive(patchor));
}

TEST(EndToEnd, TheFrontEndStartsTheDiscProgramsAtEveryStartWithoutWaitingAndNothingWithoutThem) {
  for (const bool disc : {true, false}) {
    SCOPED_TRACE(disc ? "with the disc" : "without the disc");
    Leftovers leftovers;
    Cabinet cabinet;
    const std::vector<fs::path> programs = {cabinet.Root() / "drive_c/windows/system/append.exe",
                                            cabinet.Root() / "drive_d/Patchor.exe"};
    if (disc) {
      // Stand-ins that record their start and then stay running for longer than a start-up.
      for (const fs::path& p : programs) {
        WriteScript(p, "echo \"$$ $(pwd -P) $*\" >> '" +
                           cabinet.Out(p.filename().string()).string() + "'\nexec sleep 60\n");
      }
    }
    for (std::size_t start = 1; start <= 2; ++start) {
      fs::remove(cabinet.Out("screen.png"));
      auto ludrix = cabinet.StartLudrix();
      // The screen is written once start-up is over.
      ASSERT_TRUE(WaitFor([&] { return fs::exists(cabinet.Out("screen.png")); }, 30));
      ASSERT_TRUE(ludrix->Running());

      std::set<pid_t> expected;
      for (const fs::path& p : programs) {
        const auto lines = ReadLines(cabinet.Out(p.filename().string()));
        if (!disc) {
          EXPECT_TRUE(lines.empty()) << p;
          continue;
        }
        ASSERT_EQ(lines.size(), start) << p;
        const auto words = Words(lines.back());
        ASSERT_EQ(words.size(), 3u) << lines.back();
        EXPECT_EQ(words[1], cabinet.DriveC().string()) << p;
        EXPECT_EQ(words[2], ">NULL") << p;
        leftovers.pids.push_back(std::stoi(words[0]));
        expected.insert(std::stoi(words[0]));
      }
      // Both still run now that start-up is over, and the front-end started nothing else.
      EXPECT_EQ(ChildrenOf(ludrix->pid()), expected);

      const auto window = platform::FindWindow("TDbgFrm");
      ASSERT_TRUE(window.has_value());
      ASSERT_TRUE(platform::PostMessage(*window, platform::WM_QUIT, 0, 0));
      ASSERT_TRUE(ludrix->WaitExit(20).has_value());
    }
  }
}

}  // namespace
}  // namespace updater
