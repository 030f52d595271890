// While a game runs the front-end keeps the money: the emulator gets a coin only through a key
// mask pulse, and a credit is taken only when the emulator reports that a player has started.
// This unit holds the prompt over the game, the player start keys, the start reports, coins
// during a game and the test-button exit.

#include <string>

#include "frontend/DbgFrm.h"
#include "frontend/TimeGuard.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "input/ThrKeyb.h"

namespace frontend {

using namespace input;

namespace {
constexpr platform::Millis kPulsePause = 180;
constexpr platform::Millis kTestExitPause = 150;
constexpr platform::Millis kCapturePause = 200;
constexpr double kExitKeyGuard = 0.00001;   // 0.864 s
constexpr double kStartKeyGuard = 0.00003;  // 2.592 s
}  // namespace

// Player 1 checks watch slots 1 to 3 and any other player number checks slots 4 to 6; the result
// is true when any one of the three is set.
bool TDbgFrm::PlayerMayStart(int player) const {
  const int first = player == 1 ? 1 : 4;
  return watch.Match(first).load() || watch.Match(first + 1).load() ||
         watch.Match(first + 2).load();
}

void TDbgFrm::ShowPrompt() {
  if (!gameConfiguration_) return;
  gameConfiguration_->ShowOverlay(
      1, "Press P1 to Start\nany other to Exit\n  Credits: " + std::to_string(settings.iCredits));
}

void TDbgFrm::ShowCreditsSlot(const char* label) {
  if (!gameConfiguration_) return;
  gameConfiguration_->ShowOverlay(2, label + std::to_string(settings.iCredits));
}

// Sends the mask, then the release, each followed by the pause, so with 180 ms the value is held
// 180 ms and the call takes 360 ms in all.
void TDbgFrm::Pulse(std::uint32_t value, platform::Millis pause) {
  platform::EventLoop& loop = parts_.loop;
  SendKeyMask(value);
  loop.Sleep(pause);
  SendKeyMask(kKeyReleased);
  loop.Sleep(pause);
}

void TDbgFrm::TimerMessageTimer() {
  if (!ThrKeyb) return;
  input::TThrKeyb& reader = *ThrKeyb;
  // State 10 keeps both idle counters at 0 before the increments below, so they read only 1 after
  // each tick and the inactivity exits of the main tick, which need far higher counts, cannot
  // fire.
  if (PromptState == 10) {
    reader.IdleTicks = 0;
    reader.GameIdleTicks = 0;
  }
  reader.IdleTicks += 1;
  reader.GameIdleTicks += 1;
  if (PromptState == 2) {
    // EscapeNext is set again only on the first tick after the prompt appears, because PromptTicks
    // is reset to 0 each time the prompt is shown.
    if (++PromptTicks == 1) reader.EscapeNext = 1;
  }
  // Stage 1, set when the prompt first appears, becomes 2 on the next tick; the start keys send
  // their pulses only at stage 2, so a key pressed before that tick is not forwarded.
  if (reader.ForwardStage.load() == 1) reader.ForwardStage = 2;
  if (watch.GameRunning.load()) {
    ++OverlayTicks;
    // OverlayTicks restarts while IdleTicks is below 2, so the credit line is redrawn only after
    // more than three ticks without that reset.
    if (reader.IdleTicks.load() < 2) OverlayTicks = 0;
    if (GameWaits()) {
      if (PromptState == 1 && watch.Match(7).load()) {
        ShowPrompt();
        PromptState = 2;
        PromptTicks = 0;
        reader.EscapeNext = 1;
        OverlayTicks = 0;
        reader.ForwardStage = 1;
      }
      // State 3 comes from a start key hiding the prompt and becomes 4 on the next waiting tick;
      // from 4 the prompt returns once Match(7) is set and neither block timer runs.
      if (PromptState == 3) {
        PromptState = 4;
      } else if (PromptState == 4 && watch.Match(7).load() && !TimBloq1.Enabled() &&
                 !TimBloq2.Enabled()) {
        ShowPrompt();
        PromptState = 2;
        PromptTicks = 0;
      }
    } else if (OverlayTicks > 3) {
      OverlayTicks = 0;
      ShowCreditsSlot("Credits ");
    }
  }
  CheckEmulatorAlive();
}

void TDbgFrm::WMPlayerKey(std::uint32_t w, std::int32_t l) {
  platform::EventLoop& loop = parts_.loop;
  if (w == kGameKeyCapture) {
    loop.Sleep(kCapturePause);
    if (gameConfiguration_) gameConfiguration_->BtcompareClick();
    loop.Sleep(kCapturePause);
    return;
  }
  // During a start-up a key counts only when Match(7) is set; with no game running nothing here
  // counts.
  if ((StartUpRunning() && !watch.Match(7).load()) || !watch.GameRunning.load()) return;
  if (w != kGameKeyInGame || !ThrKeyb) return;
  input::TThrKeyb& reader = *ThrKeyb;
  const double now = loop.clock().TimeOfDay();

  if (l == kcEscape) {
    if (!GameWaits()) return;
    // An escape inside the guard is dropped without moving LastExitTime, so the guard runs from
    // the last accepted escape.
    if (DaysSince(now, LastExitTime) < kExitKeyGuard) return;
    LastExitTime = now;
    reader.EscapeNext = 0;
    watch.Match(7) = false;
    reader.Pause();
    loop.Sleep(kPulsePause);
    SendKeyMask(kKeyLeaveGame);
    // GameRunning is cleared before the release, so a key arriving meanwhile already returns at
    // the check above.
    watch.GameRunning = false;
    loop.Sleep(kPulsePause);
    SendKeyMask(kKeyReleased);
    loop.Sleep(kPulsePause);
    reader.Resume();
    return;
  }

  const bool p1 = l == kcStart1;
  const bool p2 = l == kcStart2;
  if (!p1 && !p2) return;  // the directions arrive too and mean nothing here
  if (!watch.Match(7).load()) return;
  if (p2) {
    platform::CatalogTable& tb = parts_.table;
    const bool twoPlayers = tb.HasRow() && tb.Nrplayer() >= 2;
    // Player 2 starts only when the selected catalogue row has two or more players and
    // PlayerStarted has raised StartLevel to 2 for player 1.
    if (!twoPlayers || StartLevel < 2) return;
  }
  // Player 1 shares LastPageTime with the menu's page keys; while TimWaitCredits runs no start key
  // counts.
  double& last = p1 ? LastPageTime : LastP2Time;
  if (DaysSince(now, last) < kStartKeyGuard || TimWaitCredits.Enabled()) return;
  last = now;
  if (PromptState == 2) {
    if (gameConfiguration_) gameConfiguration_->HideOverlay();
    PromptState = 3;
  }
  const int first = p1 ? 1 : 4;
  // While that player's block timer runs and credits remain, its three slots are cleared, so
  // PlayerMayStart below is false and no coin pulse is sent.
  if ((p1 ? TimBloq1 : TimBloq2).Enabled() && settings.iCredits > 0)
    for (int r = first; r < first + 3; ++r) watch.Match(r) = false;

  if (PlayerMayStart(p1 ? 1 : 2)) {
    reader.EscapeNext = 0;
    if (p1) {
      // Player 1 with no credit only beeps; the credit itself is taken later in PlayerStarted,
      // when the emulator reports the start.
      if (settings.iCredits <= 0) {
        Beep();
      } else if (reader.ForwardStage.load() == 2) {
        reader.Pause();
        loop.Sleep(kPulsePause);
        TimStartUpTimer();
        Pulse(kKeyCoin1, kPulsePause);
        reader.Resume();
        TimWaitCredits.SetEnabled(true);
        loop.Sleep(kPulsePause);
      }
    } else {
      if (settings.iCredits > 0 && reader.ForwardStage.load() == 2) {
        TimStartUpTimer();
        reader.Pause();
        loop.Sleep(kPulsePause);
        Pulse(kKeyCoin2, kPulsePause);
        reader.Resume();
        CountGamePlay();
        TimWaitCredits.SetEnabled(true);
        loop.Sleep(kPulsePause);
      } else {
        Beep();
      }
    }
  }
  // The start pulse follows for either player whenever the game still runs at stage 2, whether or
  // not a coin pulse went out above.
  if (watch.GameRunning.load() && reader.ForwardStage.load() == 2) {
    reader.Pause();
    loop.Sleep(kPulsePause);
    Pulse(p1 ? kKeyStart1 : kKeyStart2, kPulsePause);
    reader.Resume();
    reader.LastMask = 0;  // the reader sends the panel's state again
    loop.Sleep(kPulsePause);
  }
}

// Runs on the emulator's start report: the player's block timer begins, its slots are cleared and
// one credit is taken and saved at once.
void TDbgFrm::PlayerStarted(int player) {
  (player == 1 ? TimBloq1 : TimBloq2).SetEnabled(true);
  const int first = player == 1 ? 1 : 4;
  for (int r = first; r < first + 3; ++r) watch.Match(r) = false;
  settings.iCredits -= 1;
  SaveSettings();
  CountGamePlay();
  Beep();
  OverlayTicks = 0;
  ShowCreditsSlot("Credits ");
  if (player == 1) StartLevel = 2;
}

void TDbgFrm::ShowCreditsInGame() {
  // The prompt replaces the credit line only in prompt states 1 and 2 with Match(7) set.
  if ((PromptState == 1 || PromptState == 2) && watch.Match(7).load())
    ShowPrompt();
  else
    ShowCreditsSlot("Credit ");
}

void TDbgFrm::TestButtonInGame() {
  if (StartUpRunning()) return;
  // Two presses leave the game: the first, from any state below 10, clears slots 1 and 4, hides
  // the overlay and enters state 10; the second sends the leave mask and returns to state 0.
  if (PromptState < 10) {
    watch.Match(1) = false;
    watch.Match(4) = false;
    PromptState = 10;
    if (gameConfiguration_) gameConfiguration_->HideOverlay();
  } else if (PromptState == 10) {
    PromptState = 0;
    if (ThrKeyb) ThrKeyb->Pause();
    parts_.loop.Sleep(kTestExitPause);
    SendKeyMask(kKeyLeaveGame);
    parts_.loop.Sleep(kTestExitPause);
    SendKeyMask(kKeyReleased);
    parts_.loop.Sleep(kTestExitPause);
    if (ThrKeyb) ThrKeyb->Resume();
  }
}

}  // namespace frontend
