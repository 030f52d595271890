// The shutdown privilege and the shutdown request on Linux. Capabilities belong to a thread, not
// to the process, so the privilege is raised on the thread that then asks for the reboot; both
// happen on the caller's thread. The raw capget/capset calls are used because they are all this
// needs and the kernel's header is always there.

#include "platform/Reboot.h"

#include <linux/capability.h>
#include <spawn.h>
#include <sys/reboot.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/SpawnSetup.h"

extern char** environ;

namespace platform {

namespace {

struct PrivilegeName {
  const char* name;
  int capability;
};

// Privileges known on this system and the capability each stands for.
constexpr PrivilegeName kPrivileges[] = {
    {kShutdownPrivilege, CAP_SYS_BOOT},
};

constexpr auto kPollStep = std::chrono::milliseconds(5);

bool EqualNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

int LookupPrivilege(const std::string& name) {
  for (const PrivilegeName& p : kPrivileges) {
    if (EqualNoCase(name, p.name)) return p.capability;
  }
  return -1;
}

// The calling thread's capability sets (two words each for capabilities 0..63).
struct CapabilitySets {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

bool ReadCapabilities(CapabilitySets& caps) {
  return ::syscall(SYS_capget, &caps.header, caps.data) == 0;
}

bool WriteCapabilities(CapabilitySets& caps) {
  caps.header.pid = 0;  // the calling thread
  return ::syscall(SYS_capset, &caps.header, caps.data) == 0;
}

// Reboot commands that did not end in time; reaped by a later request so none stays a zombie.
std::mutex g_commands_mutex;
std::set<pid_t> g_late_commands;

void ReapLateCommandsLocked() {
  for (auto it = g_late_commands.begin(); it != g_late_commands.end();) {
    if (::waitpid(*it, nullptr, WNOHANG) != 0) {
      it = g_late_commands.erase(it);
    } else {
      ++it;
    }
  }
}

// Runs command with /bin/sh -c and the flags in its environment; true when it exits with status
// 0 within wait.
bool RunRebootCommand(const std::string& command, std::uint32_t flags,
                      std::chrono::milliseconds wait) {
  const std::string flagsEntry = std::string(kRebootFlagsVariable) + "=" + std::to_string(flags);
  const std::string prefix = std::string(kRebootFlagsVariable) + "=";
  std::vector<char*> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.push_back(*e);
  }
  env.push_back(const_cast<char*>(flagsEntry.c_str()));
  env.push_back(nullptr);

  std::string sh = "/bin/sh", dashC = "-c", text = command;
  char* argv[] = {sh.data(), dashC.data(), text.data(), nullptr};

  const SpawnSetup setup;
  std::lock_guard lock(g_commands_mutex);
  ReapLateCommandsLocked();
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, sh.c_str(), setup.actions(), setup.attr(), argv, env.data());
  if (rc != 0) return false;

  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      g_late_commands.insert(pid);
      return false;
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace

bool SystemPowerControl::AdjustPrivilege(const std::string& name, PrivilegeState state) {
  const int capability = LookupPrivilege(name);
  if (capability < 0) return false;
  CapabilitySets caps;
  if (!ReadCapabilities(caps)) return false;
  const unsigned word = static_cast<unsigned>(capability) / 32;
  const std::uint32_t bit = 1u << (static_cast<unsigned>(capability) % 32);
  // A privilege the process does not hold cannot be turned on (nor meaningfully off).
  if ((caps.data[word].permitted & bit) == 0) return false;
  if (state == PrivilegeState::Enabled) {
    caps.data[word].effective |= bit;
  } else {
    caps.data[word].effective &= ~bit;
  }
  return WriteCapabilities(caps);
}

bool SystemPowerControl::ExitWindowsEx(std::uint32_t flags) {
  if (const char* command = std::getenv(kRebootCommandVariable);
      command != nullptr && *command != '\0') {
    return RunRebootCommand(command, flags, commandWait_);
  }
  // The system call restarts at once whether or not EWX_FORCE is given: there are no other
  // programs to ask first here.
  int how = 0;
  if ((flags & EWX_REBOOT) != 0) {
    how = RB_AUTOBOOT;
  } else if ((flags & EWX_POWEROFF) != 0) {
    how = RB_POWER_OFF;
  } else if ((flags & EWX_SHUTDOWN) != 0) {
    how = RB_HALT_SYSTEM;
  } else {
    return false;  // logging off has no meaning for the cabinet's single session
  }
  ::sync();
  return ::reboot(how) == 0;
}

}  // namespace platform
