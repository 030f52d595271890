// The reboot component: the shutdown privilege is on for exactly the request, and the system's
// answer is what ExitWindows returns, whether or not the privilege could be raised.

#include "updater/WinReboot.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/updater/Fakes.h"

namespace updater {
namespace {

using test::PowerCall;
using test::RecordingPower;

TEST(WinReboot, ExitWindowsWrapsTheRequestInThePrivilegeAndReturnsTheSystemsAnswer) {
  struct Case {
    bool privilegeHeld;
    bool accepts;
  };
  for (const Case c :
       {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message()
                 << "privilege " << c.privilegeHeld << ", accepts " << c.accepts);
    platform::VirtualClock clock;
    RecordingPower power(clock);
    power.privilegeHeld = c.privilegeHeld;
    power.accepts = c.accepts;
    TWinReboot reboot(power);
    EXPECT_EQ(reboot.ExitWindows(platform::EWX_SHUTDOWN | platform::EWX_FORCE), c.accepts);
    EXPECT_EQ(power.calls,
              (std::vector<PowerCall>{
                  {0, "on SeShutdownPrivilege"}, {0, "exit 5"}, {0, "off SeShutdownPrivilege"}}));
  }
}

TEST(WinReboot, SetPrivilegeAdjustsTheNamedPrivilegeAndReportsWhetherItCould) {
  platform::VirtualClock clock;
  RecordingPower power(clock);
  TWinReboot reboot(power);
  EXPECT_TRUE(reboot.SetPrivilege("SeTimePrivilege", true));
  power.privilegeHeld = false;
  EXPECT_FALSE(reboot.SetPrivilege("SeTimePrivilege", false));
  EXPECT_EQ(power.calls,
            (std::vector<PowerCall>{{0, "on SeTimePrivilege"}, {0, "off SeTimePrivilege"}}));
}

}  // namespace
}  // namespace updater
