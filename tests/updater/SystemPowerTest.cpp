// The machine's power control with the reboot routed to a recording command, and the shutdown
// privilege checked against the capability sets the kernel reports for this thread.

#include "platform/Reboot.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/updater/UpdaterRig.h"

namespace updater {
namespace {

using platform::PrivilegeState;
using platform::SystemPowerControl;
using test::ReadLines;
using test::TempDir;

constexpr int kSysBootBit = 22;  // CAP_SYS_BOOT

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A capability set of the calling thread as the kernel shows it ("CapPrm", "CapEff").
bool ThreadHasCapability(const std::string& set, int bit) {
  std::ifstream in("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(set + ":", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(set.size() + 1), nullptr, 16);
      return ((mask >> bit) & 1) != 0;
    }
  }
  ADD_FAILURE() << "no " << set << " in the thread's status";
  return false;
}

TEST(SystemPower, TheRebootCommandGetsTheFlagsAndItsStatusIsTheAnswer) {
  TempDir dir;
  const auto log = dir.path() / "reboots";
  // A stale value in the program's own environment must not reach the command.
  ScopedEnv staleFlags(platform::kRebootFlagsVariable, "99");
  struct Case {
    std::string tail;  // after recording the request
    std::uint32_t flags;
    bool accepted;
  };
  const Case cases[] = {{"exit 0", 6, true}, {"exit 3", 2, false}, {"true", 9, true}};
  std::vector<std::string> expected;
  SystemPowerControl power;
  for (const Case& c : cases) {
    ScopedEnv command(platform::kRebootCommandVariable,
                      "echo \"$LUDRIX_REBOOT_FLAGS\" >> '" + log.string() + "'; " + c.tail);
    EXPECT_EQ(power.ExitWindowsEx(c.flags), c.accepted) << c.tail;
    expected.push_back(std::to_string(c.flags));
  }
  EXPECT_EQ(ReadLines(log), expected);
}

TEST(SystemPower, ACommandThatDoesNotEndInTimeIsNotAnAcceptedRequestAndDoesNotStallTheCaller) {
  TempDir dir;
  const auto done = dir.path() / "done";
  ScopedEnv command(platform::kRebootCommandVariable, "sleep 1; touch '" + done.string() + "'");
  SystemPowerControl power(std::chrono::milliseconds(50));
  EXPECT_FALSE(power.ExitWindowsEx(platform::EWX_REBOOT | platform::EWX_FORCE));
  EXPECT_FALSE(std::filesystem::exists(done));
  // It was left to finish, not killed.
  EXPECT_TRUE(test::WaitFor([&] { return std::filesystem::exists(done); }, 20));
}

TEST(SystemPower, TheShutdownPrivilegeIsTheBootCapabilityOfTheCallingThread) {
  SystemPowerControl power;
  EXPECT_FALSE(power.AdjustPrivilege("SeNoSuchPrivilege", PrivilegeState::Enabled));
  EXPECT_FALSE(power.AdjustPrivilege("", PrivilegeState::Enabled));

  const bool held = ThreadHasCapability("CapPrm", kSysBootBit);
  // Privilege names compare without regard to case.
  EXPECT_EQ(power.AdjustPrivilege("seshutdownprivilege", PrivilegeState::Disabled), held);
  EXPECT_FALSE(ThreadHasCapability("CapEff", kSysBootBit));
  EXPECT_EQ(power.AdjustPrivilege(platform::kShutdownPrivilege, PrivilegeState::Enabled), held);
  EXPECT_EQ(ThreadHasCapability("CapEff", kSysBootBit), held);
  // Turning it off keeps it held, so the next request can turn it on again.
  EXPECT_EQ(power.AdjustPrivilege(platform::kShutdownPrivilege, PrivilegeState::Disabled), held);
  EXPECT_FALSE(ThreadHasCapability("CapEff", kSysBootBit));
  EXPECT_EQ(ThreadHasCapability("CapPrm", kSysBootBit), held);
}

}  // namespace
}  // namespace updater
