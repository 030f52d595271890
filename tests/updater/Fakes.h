/*
 * Each call stamps the shared clock's Now() and appends the record to a public vector that tests
 * read afterwards. Public flags, set before the run, choose each answer. RecordingHost returns a
 * fixed "frontend" window only while frontEndRunning is true, reports every post as delivered, and
 * returns batchStarts from WinExec. RecordingPower logs privilege changes and reboot requests as
 * text and returns privilegeHeld and accepts. Both keep the clock by reference, so the clock must
 * outlive them.
 */
#pragma once
// Recorders standing in for the system under the updater: what it looked for, posted, started
// and asked of the power control, each with the (virtual) time it happened.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Reboot.h"
#include "updater/UpdaterHost.h"

namespace updater::test {

struct Post {
  platform::Millis at;
  std::string path;
  std::uint32_t msg, wParam;
  std::int32_t lParam;
};

struct Exec {
  platform::Millis at;
  std::string commandLine;
  ShowCommand show;
};

class RecordingHost final : public UpdaterHost {
 public:
  explicit RecordingHost(const platform::Clock& clock) : clock_(clock) {}

  std::optional<platform::RemoteWindow> FindWindow(const std::string& className) override {
    lookups.push_back({clock_.Now(), className});
    // The lookup is logged even when no window is returned, so lookup times stay checkable without
    // a front-end.
    if (!frontEndRunning) return std::nullopt;
    return platform::RemoteWindow{"frontend"};
  }
  bool PostMessage(const platform::RemoteWindow& window, std::uint32_t msg, std::uint32_t wParam,
                   std::int32_t lParam) override {
    posts.push_back({clock_.Now(), window.path, msg, wParam, lParam});
    return true;
  }
  bool WinExec(const std::string& commandLine, ShowCommand show) override {
    execs.push_back({clock_.Now(), commandLine, show});
    return batchStarts;
  }

  bool frontEndRunning = true;
  bool batchStarts = true;
  std::vector<std::pair<platform::Millis, std::string>> lookups;
  std::vector<Post> posts;
  std::vector<Exec> execs;

 private:
  const platform::Clock& clock_;
};

// One call on the power control, in order: "on SeShutdownPrivilege", "exit 6", "off ...".
struct PowerCall {
  platform::Millis at;
  std::string what;
  // The defaulted equality lets a whole expected sequence, times included, be compared with a
  // single EXPECT_EQ.
  bool operator==(const PowerCall&) const = default;
};

class RecordingPower final : public platform::PowerControl {
 public:
  explicit RecordingPower(const platform::Clock& clock) : clock_(clock) {}

  bool AdjustPrivilege(const std::string& name, platform::PrivilegeState state) override {
    calls.push_back(
        {clock_.Now(), (state == platform::PrivilegeState::Enabled ? "on " : "off ") + name});
    return privilegeHeld;
  }
  bool ExitWindowsEx(std::uint32_t flags) override {
    calls.push_back({clock_.Now(), "exit " + std::to_string(flags)});
    return accepts;
  }

  bool privilegeHeld = true;
  // By default ExitWindowsEx reports refusal, so the code under test keeps running after each
  // request.
  bool accepts = false;
  std::vector<PowerCall> calls;

 private:
  const platform::Clock& clock_;
};

}  // namespace updater::test
