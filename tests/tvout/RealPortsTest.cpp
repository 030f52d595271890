// The real-port backend on this machine. No test here ever touches a port: without the
// privilege the backend must refuse cleanly and read as an empty bus.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/RealPorts.h"

namespace {

TEST(RealPorts, RefusesWithoutPrivilege) {
  // A child that gives up root (and with it every capability) asks for port access.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    platform::RealPorts ports;
    const bool ok = ports.InitializeWinIo();
    _exit(ok ? 1 : (ports.LastError().empty() ? 2 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: access granted without privilege, 2: no reason given";
}

TEST(RealPorts, ClosedBackendIsAnEmptyBus) {
  platform::RealPorts ports;  // never initialised: no instruction reaches the hardware
  EXPECT_EQ(ports.In8(0x3CC), 0xFF);
  EXPECT_EQ(ports.In16(0x3C4), 0xFFFF);
  EXPECT_EQ(ports.In32(0xCFC), 0xFFFFFFFFu);
  ports.Out8(0x3C2, 0x00);  // ignored
  std::uint32_t v = 0;
  EXPECT_FALSE(ports.GetPhysLong(0xC0000, &v));
  EXPECT_FALSE(ports.MeasureScanRates().has_value());
  EXPECT_EQ(ports.Describe(), "ports");
}

}  // namespace
