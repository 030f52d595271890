// The updater's timeline on virtual time: close requests every 5 s, the batch file once at 7 s,
// the forced reboot at 27 s and every 20 s after, whatever the front-end, the batch file and the
// system answer.

#include "updater/Form1.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/EventLoop.h"
#include "platform/Message.h"
#include "tests/updater/Fakes.h"

namespace updater {
namespace {

using platform::Millis;
using test::PowerCall;
using test::RecordingHost;
using test::RecordingPower;

// The clock is declared first because members are built in declaration order and the loop and both
// fakes keep references to it. The virtual loop advances this clock instead of waiting.
struct Rig {
  Rig() : host(clock), power(clock) {}
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  RecordingHost host;
  RecordingPower power;
};

// Each expected reboot is three calls at the same millisecond: enable the shutdown privilege,
// ExitWindowsEx with flags 6, then disable. For example, {27000} yields three entries.
std::vector<PowerCall> RebootAt(std::initializer_list<Millis> times) {
  std::vector<PowerCall> calls;
  for (Millis t : times) {
    calls.push_back({t, "on SeShutdownPrivilege"});
    calls.push_back({t, "exit 6"});
    calls.push_back({t, "off SeShutdownPrivilege"});
  }
  return calls;
}

TEST(Form1, TimelineHoldsWhateverTheFrontEndTheBatchAndTheSystemDo) {
  struct Case {
    const char* name;
    bool frontEnd;
    bool batchStarts;
    bool privilegeHeld;
    bool rebootAccepted;
  };
  const Case cases[] = {
      {"front-end running, all goes well", true, true, true, true},
      {"started by hand, no front-end", false, true, true, true},
      {"batch file missing", true, false, true, true},
      {"reboot refused, privilege not held", true, true, false, false},
      {"nothing works", false, false, false, false},
  };
  // Each case changes only the answers, and every case is checked against the same timeline.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.host.frontEndRunning = c.frontEnd;
    rig.host.batchStarts = c.batchStarts;
    rig.power.privilegeHeld = c.privilegeHeld;
    rig.power.accepts = c.rebootAccepted;
    TForm1 form({rig.loop, rig.host, rig.power});

    // At 6999 ms nothing has been launched; the step to exactly 7000 ms starts the batch and
    // switches to Updating.
    rig.loop.RunFor(6999);
    EXPECT_EQ(form.CurrentState(), TForm1::State::Waiting);
    EXPECT_TRUE(rig.host.execs.empty());
    rig.loop.RunFor(1);
    EXPECT_EQ(form.CurrentState(), TForm1::State::Updating);
    // This brings the total to 26999 ms, one before the first reboot, and no power call is allowed
    // yet.
    rig.loop.RunFor(27000 - 1 - 7000);
    EXPECT_TRUE(rig.power.calls.empty());
    // This ends at 70000 ms. Reboots are due at 27000, 47000 and 67000; the next one, at 87000,
    // falls outside.
    rig.loop.RunFor(70000 - 26999);
    EXPECT_EQ(form.CurrentState(), TForm1::State::Rebooting);

    std::vector<Millis> lookupTimes, postTimes;
    for (const auto& [at, className] : rig.host.lookups) {
      EXPECT_EQ(className, "TdbgFrm");
      lookupTimes.push_back(at);
    }
    for (const test::Post& p : rig.host.posts) {
      EXPECT_EQ(p.path, "frontend");
      EXPECT_EQ(p.msg, platform::WM_QUIT);
      EXPECT_EQ(p.wParam, 0u);
      EXPECT_EQ(p.lParam, 0);
      postTimes.push_back(p.at);
    }
    std::vector<Millis> everyFive;
    // Lookups run every 5 s from 5000 through 70000, 14 in all, continuing through Updating and
    // Rebooting. A post follows only when the lookup found the window.
    for (Millis t = 5000; t <= 70000; t += 5000) everyFive.push_back(t);
    EXPECT_EQ(lookupTimes, everyFive);
    EXPECT_EQ(postTimes, c.frontEnd ? everyFive : std::vector<Millis>{});

    // Exactly one launch is expected, even when it fails, so a missing batch file is never
    // retried.
    ASSERT_EQ(rig.host.execs.size(), 1u);
    EXPECT_EQ(rig.host.execs[0].at, 7000);
    EXPECT_EQ(rig.host.execs[0].commandLine, "d:\\zarn.bat");
    EXPECT_EQ(rig.host.execs[0].show, ShowCommand::Maximized);

    // The times stay the same whether the privilege is held or the reboot is accepted, so neither
    // answer changes when the next request is made.
    EXPECT_EQ(rig.power.calls, RebootAt({27000, 47000, 67000}));
  }
}

}  // namespace
}  // namespace updater
