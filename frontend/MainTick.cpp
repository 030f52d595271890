// The main tick: the menu refresh, the inactivity exits of a running game, the menu's idle
// auto-advance, and the silent preview video stepped a few frames per tick.

#include <algorithm>
#include <string>

#include "frontend/DbgFrm.h"
#include "frontend/catalogue/NameFile.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "input/ThrKeyb.h"
#include "platform/Paths.h"

namespace frontend {

using namespace input;

namespace {
constexpr platform::Millis kTickInterval = 50;
constexpr int kRefreshEvery = 5;               // the refresh runs when the divider passes this
constexpr std::int32_t kGameIdleExit = 90;     // TimerMessage periods (72 s)
constexpr std::int32_t kMatchedIdleExit = 60;  // 48 s
constexpr std::int32_t kReadyIdleStart = 5;
constexpr std::int32_t kReadyIdleExit = 200;     // ticks
constexpr std::int32_t kAutoAdvanceIdle = 45;    // 36 s
constexpr std::int32_t kAutoAdvanceRepeat = 30;  // the next advance 16 periods later
constexpr std::int32_t kAfterExitCountdown = 4;
constexpr std::int32_t kHeldCountdown = 5;
constexpr std::int32_t kBlockedCountdown = 10;
constexpr platform::Millis kExitRequestPause = 200;
constexpr int kFramesPerStep = 5;
constexpr int kLoopMargin = 6;  // frames before the end where the preview starts again
constexpr int kMaxVideoWidth = 330;
constexpr int kMaxVideoHeight = 258;
constexpr int kClampedVideoHeight = 256;  // what a too-tall video is cut to
constexpr int kPlaceWidth = 334;
constexpr int kPlaceHeight = 286;
}  // namespace

void TDbgFrm::TimAviTimer() {
  const bool gameRunning = watch.GameRunning.load();
  // 1.-3.
  TicksSinceGame = gameRunning ? 0 : TicksSinceGame + 1;
  TimAvi.SetInterval(kTickInterval);
  if (++RefreshDivider > kRefreshEvery) {
    TimRefreshTimer();
    RefreshDivider = 0;
  }

  input::TThrKeyb& reader = *ThrKeyb;
  auto anyMatch = [this](int first) {
    return watch.Match(first).load() || watch.Match(first + 1).load() ||
           watch.Match(first + 2).load();
  };

  // 4. Inactivity during a game.
  if (watch.GameRunning.load()) {
    if (reader.GameIdleTicks.load() > kGameIdleExit) {
      ExitRequest();
      reader.GameIdleTicks = 0;
      PreviewCountdown = kAfterExitCountdown;
    }
    const bool bothWait = anyMatch(1) && anyMatch(4);
    if (reader.IdleTicks.load() > kMatchedIdleExit && bothWait) {
      ExitRequest();
      reader.IdleTicks = 0;
      PreviewCountdown = kAfterExitCountdown;
    }
    if (reader.IdleTicks.load() < 2) ReadyIdleTicks = 0;
    if (reader.IdleTicks.load() > kReadyIdleStart && bothWait && watch.Match(7).load()) {
      if (++ReadyIdleTicks > kReadyIdleExit) {
        ReadyIdleTicks = 0;
        ExitRequest();
        reader.IdleTicks = 0;
        PreviewCountdown = kAfterExitCountdown;
      }
    }
  }

  // 5. Idle auto-advance on the menu.
  if (!watch.GameRunning.load() && !TestMenuOpen && reader.IdleTicks.load() > kAutoAdvanceIdle) {
    reader.IdleTicks = kAutoAdvanceRepeat;
    PreviewCountdown = kAfterExitCountdown;
    if (Highlight >= 10)
      parts_.loop.PostMessage(Handle(), WM_INPUTEVENT, kcP1Right, kReportSpecial);
    parts_.loop.PostMessage(Handle(), WM_INPUTEVENT, kcP1Down, kReportSpecial);
  }

  // 6. Countdown overrides.
  if (watch.GameRunning.load() || StartUpRunning()) PreviewCountdown = kHeldCountdown;
  if (TimBloq1.Enabled()) {
    for (int r = 1; r <= 3; ++r) watch.Match(r) = false;
    PreviewCountdown = kBlockedCountdown;
  }
  if (TimBloq2.Enabled()) {
    for (int r = 4; r <= 6; ++r) watch.Match(r) = false;
    PreviewCountdown = kBlockedCountdown;
  }

  // 7.-9.
  --PreviewCountdown;
  if (PreviewCountdown == 2)
    PreviewOpen();
  else if (PreviewCountdown < 2)
    PreviewStep();
}

void TDbgFrm::ExitRequest() {
  // The leave bit alone, without pausing the reader and without a 0 afterwards.
  SendKeyMask(kKeyLeaveGame);
  parts_.loop.Sleep(kExitRequestPause);
}

void TDbgFrm::PreviewSelect(const std::string& nameFile) {
  platform::MediaPlayer& mavic = parts_.mediaPlayer;
  PreviewCountdown = 10;
  try {
    mavic.Stop();
  } catch (const std::exception&) {
    // a player that cannot stop is closed when the next file opens
  }
  Panel1.SetVisible(true);
  Panel1.Repaint();
  // Only a valid game name ever becomes a file name; anything else leaves the panel black.
  PreviewPath = IsValidNameFile(nameFile) ? "C:\\LX\\" + nameFile + ".AVI" : std::string();
}

void TDbgFrm::PreviewOpen() {
  platform::MediaPlayer& mavic = parts_.mediaPlayer;
  Panel1.SetVisible(true);
  Panel1.Repaint();
  try {
    if (PreviewPath.empty()) throw platform::MediaError("no preview");
    mavic.SetFileName(platform::ResolvePath(PreviewPath).string());
    mavic.Open();
    const platform::DisplayRect own = mavic.GetDisplayRect();
    int w = own.Width();
    int h = own.Height();
    if (w > kMaxVideoWidth) w = kMaxVideoWidth;
    if (h > kMaxVideoHeight) h = kClampedVideoHeight;
    const int x = (kPlaceWidth - w) / 2;
    const int y = (kPlaceHeight - h) / 2;
    mavic.SetDisplayRect({x, y, x + w, y + h});
    Panel1.SetFrame(mavic.CurrentFrame(), skin::Rect{x, y, w, h});
  } catch (const std::exception&) {
    // a missing or unreadable preview leaves the panel black
    mavic.SetFileName("");
    mavic.Close();
    Panel1.ClearFrame();
  }
}

void TDbgFrm::PreviewStep() {
  if (!Visible()) return;
  platform::MediaPlayer& mavic = parts_.mediaPlayer;
  try {
    if (!mavic.IsOpen() || mavic.Mode() == platform::MediaMode::NotReady) return;
    if (mavic.PositionFrames() + kLoopMargin > mavic.LengthFrames()) mavic.Rewind();
    const bool gameRunning = watch.GameRunning.load();
    if (!gameRunning && !StartUpRunning() && Visible()) {
      mavic.Step(kFramesPerStep);
      const platform::DisplayRect r = mavic.GetDisplayRect();
      Panel1.SetFrame(mavic.CurrentFrame(), skin::Rect{r.left, r.top, r.Width(), r.Height()});
    }
    if (gameRunning) mavic.Stop();
    if (!gameRunning && !StartUpRunning() && !Panel1.Visible()) Panel1.SetVisible(true);
  } catch (const std::exception&) {
    // errors while stepping are ignored; the next tick tries again
  }
}

}  // namespace frontend
