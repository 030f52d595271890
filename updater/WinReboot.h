#pragma once
// TWinReboot: the small component that restarts the machine. Asking for a restart needs the
// shutdown privilege, so the request is wrapped in turning the privilege on and off again.

#include <cstdint>
#include <string>

#include "platform/Reboot.h"

namespace updater {

class TWinReboot final {
 public:
  explicit TWinReboot(platform::PowerControl& power) : power_(power) {}

  // Turns the named privilege on or off for this program. True when the privilege was found and
  // adjusted. Main thread.
  bool SetPrivilege(const std::string& privilegeName, bool enable);
  // Shuts down or restarts the system with EWX_ flags, with the shutdown privilege on for just
  // that request. Returns the system's answer: true when it accepted the request. Main thread.
  bool ExitWindows(std::uint32_t flags);

 private:
  platform::PowerControl& power_;
};

}  // namespace updater
