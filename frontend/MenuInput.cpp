// Menu input: routing of panel input to the operator screen in front, coins, the highlight,
// pages, the test menu, the TV-mode cycle and the start of the highlighted game; the numbered
// actions of the skin; the periodic refresh of the credit display and the banners.

#include <string>

#include "frontend/DbgFrm.h"
#include "frontend/TimeGuard.h"
#include "frontend/catalogue/GameCatalogue.h"
#include "frontend/catalogue/NameFile.h"
#include "frontend/settings/Coins.h"
#include "input/InputCodes.h"
#include "input/ThrKeyb.h"

namespace frontend {

using namespace input;

namespace {
// A page key counts only when this much of a day has passed since the previous one (0.1728 s).
constexpr double kPageKeyGuard = 0.0000020;
constexpr platform::Millis kTvBeepGap = 200;
// The start guard: main ticks since the last game (or since start-up).
constexpr std::int32_t kStartGuardTicks = 30;
}  // namespace

bool TDbgFrm::Routed(std::uint32_t code, std::int32_t lParam) {
  if (!operatorScreens_) return false;
  const OperatorScreens& s = *operatorScreens_;
  skin::Form* target = nullptr;
  if (s.FrmSet && s.FrmSet->Visible())
    target = s.FrmSet;
  else if (s.FrmInp && s.FrmInp->Visible() && lParam == kReportKey)
    target = s.FrmInp;
  else if (s.FrmTestMon && s.FrmTestMon->Visible())
    target = s.FrmTestMon;
  else if (s.FrmTest && s.FrmTest->Visible())
    target = s.FrmTest;
  if (!target) return false;
  parts_.loop.PostMessage(target->Handle(), WM_INPUTEVENT, code, lParam);
  return true;
}

void TDbgFrm::WMInputEvent(std::uint32_t code, std::int32_t lParam) {
  const bool gameRunning = watch.GameRunning.load();
  // 1. While a game runs only the coins and the in-game test button count here.
  if (gameRunning && code != kcCoin1 && code != kcCoin2 && code != kcTestInGame) return;
  // 2.
  if (Routed(code, lParam)) return;
  // 3.
  if (code == kcCoin1 || code == kcCoin2) {
    BookCoinOnMenu();
    return;
  }
  // 4. A game is starting.
  if (StartUpRunning()) return;

  switch (code) {
    case kcP1Up:
      if (Highlight == 1)
        HighlightButton(10);
      else if (Highlight >= 2 && Highlight <= 10)
        HighlightButton(Highlight - 1);
      break;
    case kcP1Down:
      HighlightButton(Highlight == 10 ? 1 : Highlight + 1);
      break;
    case kcP1Left:
    case kcP1Right:
      PageKey(static_cast<std::int32_t>(code));
      break;
    case kcTest:
      if (!gameRunning) OpenTestMenu();
      break;
    case kcTestInGame:
      TestButtonInGame();
      break;
    case kcTvMode:
      TvModeCycle();
      break;
    case kcStart1:
      if (TicksSinceGame > kStartGuardTicks && settings.iCredits >= 1 && !gameRunning &&
          !StartUpRunning()) {
        skin::SkinEngine& ske = Skin();
        if (skin::SkinObject* button = ske.Find("BUT_" + std::to_string(Highlight)))
          ske.RunCommand(button, "action(" + std::to_string(Highlight + 100) + ")");
      }
      break;
    default:
      break;  // every other code means nothing on the menu
  }
}

void TDbgFrm::BookCoinOnMenu() {
  BookCoin(settings, CoinRate);
  if (watch.GameRunning.load()) ShowCreditsInGame();
  ZsCredits.SetCaption(FormatCredits(settings.iCredits));
  parts_.tone.Stop();
  SaveSettings();
  Beep();
}

void TDbgFrm::PageKey(std::int32_t code) {
  const double now = parts_.loop.clock().TimeOfDay();
  const double since = DaysSince(now, LastPageTime);
  LastPageTime = now;
  // A held key repeats faster than the guard and so never pages.
  if (since < kPageKeyGuard) return;
  if (code == kcP1Left) {
    PageStart = PageStart < 10 ? 40 : PageStart - 10;
    RunOn("Bt_Left", skin::Event::Hover);
    ArrowPending = 1;
  } else {
    PageStart = PageStart > 30 ? 0 : PageStart + 10;
    RunOn("Bt_Right", skin::Event::Hover);
    ArrowPending = 2;
  }
  FillPage();
}

void TDbgFrm::OpenTestMenu() {
  TestMenu* menu = operatorScreens_ ? operatorScreens_->testMenu : nullptr;
  if (!menu) return;  // no operator screens in this build of the form
  menu->GiveValues({settings.iCoinCredits, settings.iCredits, settings.iVolume,
                    settings.iUserCounter, settings.iUpdate, settings.iUpdatePer});
  TestMenuOpen = true;
  menu->ShowModal();
  TestMenuOpen = false;
  const TestMenuValues back = menu->TakeValues();
  settings.iCoinCredits = back.iCoinCredits;
  settings.iCredits = back.iCredits;
  settings.iVolume = back.iVolume;
  settings.iUpdate = back.iUpdate;
  settings.iUpdatePer = back.iUpdatePer;
  settings.iUserCounter = back.iUserCounter;
  SaveSettings();
  SetUpVolume();
}

void TDbgFrm::TvModeCycle() {
  platform::EventLoop& loop = parts_.loop;
  TvOutput* tv = parts_.tvOutput;  // without a TV backend the mode still cycles and is saved
  auto beeps = [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) loop.Sleep(kTvBeepGap);
      Beep();
    }
  };
  switch (settings.iKhz15) {
    case 0:
      beeps(2);
      if (tv) {
        tv->chkNoInterlaceClick();
        tv->chkModePALClick();
      }
      settings.iKhz15 = 1;
      break;
    case 1:
      beeps(3);
      if (tv) tv->chkModeNTSCClick();
      settings.iKhz15 = 2;
      break;
    case 2:
      loop.Sleep(kTvBeepGap);
      beeps(1);
      if (tv) {
        tv->chkNoInterlaceClick();
        tv->chkModeVGAClick();
      }
      settings.iKhz15 = 0;
      break;
    default:
      break;
  }
  SaveSettings();
}

void TDbgFrm::SkeCustomAction(int action) {
  if (action >= 1 && action <= 20) {
    // The action number only selects this branch: the preview is that of the highlight.
    try {
      platform::CatalogTable& tb = parts_.table;
      PositionOnButton(tb, Highlight, PageStart);
      PreviewSelect(tb.Eof() && !tb.HasRow() ? std::string() : tb.NAMEFILE());
    } catch (const std::exception&) {
      // a preview that cannot be selected leaves the panel black
    }
  } else if (action >= 101 && action <= 120) {
    LaunchPreparation(action - 100);
  }
}

void TDbgFrm::TimRefreshTimer() {
  const bool gameRunning = watch.GameRunning.load();
  if (!gameRunning) {
    ZsCredits.SetCaption(FormatCredits(settings.iCredits));
    ZsCredits.Repaint();
  }
  if (LaunchPhase == 0) {
    std::string command;
    if (settings.iCredits > 0)
      command =
          MsgBlink ? "ChangeImage(Bt_Start,0,100,370,150)" : "ChangeImage(Bt_Start,0,150,370,370)";
    else
      command = MsgBlink ? "ChangeImage(Bt_Start,0,50,380,100)" : "ChangeImage(CoinDwn,4,2,368,50)";
    if (!gameRunning) RunCommandOn("MSG", command);
    MsgBlink = !MsgBlink;
  }
  if (ArrowPending == 1) {
    RunOn("Bt_Left", skin::Event::Leave);
    ArrowPending = 0;
  } else if (ArrowPending == 2) {
    RunOn("Bt_Right", skin::Event::Leave);
    ArrowPending = 0;
  }
  if (LaunchPhase == 1 || LaunchPhase == 2) {
    RunOn("P1", skin::Event::Leave);
    ShowPlayers();
    if (!gameRunning) {
      skin::SkinEngine& ske = Skin();
      if (skin::SkinObject* wait = ske.Find("WAIT")) {
        wait->SetActive(true);
        ske.RunEvent(wait, WaitBlink ? skin::Event::Leave : skin::Event::Hover);
      }
      WaitBlink = !WaitBlink;
    }
  }
}

void TDbgFrm::ShowPlayers() {
  skin::SkinEngine& ske = Skin();
  skin::SkinObject* player = ske.Find("PLAYER");
  if (!player) return;
  player->SetActive(true);
  platform::CatalogTable& tb = parts_.table;
  const bool twoPlayers = tb.HasRow() && tb.Nrplayer() >= 2;
  ske.RunEvent(player, twoPlayers ? skin::Event::Hover : skin::Event::Leave);
}

}  // namespace frontend
