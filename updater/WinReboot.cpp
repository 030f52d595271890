#include "updater/WinReboot.h"

namespace updater {

bool TWinReboot::SetPrivilege(const std::string& privilegeName, bool enable) {
  return power_.AdjustPrivilege(privilegeName, enable ? platform::PrivilegeState::Enabled
                                                      : platform::PrivilegeState::Disabled);
}

bool TWinReboot::ExitWindows(std::uint32_t flags) {
  // Whether the privilege could be raised or not, the system is asked: it is the one to refuse.
  SetPrivilege(platform::kShutdownPrivilege, true);
  const bool accepted = power_.ExitWindowsEx(flags);
  SetPrivilege(platform::kShutdownPrivilege, false);
  return accepted;
}

}  // namespace updater
