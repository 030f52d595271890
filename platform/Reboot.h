#pragma once
// Restarting the machine: the process's own privilege to shut the system down, and the request
// to shut down or restart. The privilege is the capability CAP_SYS_BOOT in the calling thread's
// effective set; the request runs the command in LUDRIX_REBOOT_COMMAND when that is set (so that
// tests and demo cabinets see the request instead of a reboot), else syncs the file systems and
// calls reboot(2), which only works with the privilege on.

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

// Flags of the shutdown request; they combine.
constexpr std::uint32_t EWX_LOGOFF = 0;
constexpr std::uint32_t EWX_SHUTDOWN = 1;
constexpr std::uint32_t EWX_REBOOT = 2;
constexpr std::uint32_t EWX_FORCE = 4;
constexpr std::uint32_t EWX_POWEROFF = 8;

// The privilege that allows shutting the system down and restarting it.
inline constexpr const char* kShutdownPrivilege = "SeShutdownPrivilege";

enum class PrivilegeState { Disabled, Enabled };

// The environment variable naming the command that stands for the reboot, and the one that
// command receives the request's flags in (decimal).
inline constexpr const char* kRebootCommandVariable = "LUDRIX_REBOOT_COMMAND";
inline constexpr const char* kRebootFlagsVariable = "LUDRIX_REBOOT_FLAGS";

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // Looks the privilege up by name (case-insensitive) and turns it on or off for the calling
  // thread. True when the privilege is known, held by the process, and was adjusted.
  virtual bool AdjustPrivilege(const std::string& name, PrivilegeState state) = 0;
  // Asks the system to shut down or restart (EWX_ flags). True when the request was accepted;
  // an accepted real reboot does not return.
  virtual bool ExitWindowsEx(std::uint32_t flags) = 0;
};

// The machine's own. With LUDRIX_REBOOT_COMMAND set, ExitWindowsEx runs it with /bin/sh -c,
// LUDRIX_REBOOT_FLAGS in its environment, and accepts the request when the command exits with
// status 0; a command still running after commandWait counts as not (yet) accepted and is left
// to finish, so a stuck command never stalls the caller. Read at each request, never cached.
// Main thread (the privilege belongs to the calling thread); blocks for at most commandWait.
class SystemPowerControl final : public PowerControl {
 public:
  explicit SystemPowerControl(std::chrono::milliseconds commandWait = std::chrono::seconds(10))
      : commandWait_(commandWait) {}
  bool AdjustPrivilege(const std::string& name, PrivilegeState state) override;
  bool ExitWindowsEx(std::uint32_t flags) override;

 private:
  std::chrono::milliseconds commandWait_;
};

}  // namespace platform
