// Creation and closing of the main form, its message dispatch, the settings it holds and the
// beep. Start-up runs in the cabinet's fixed order; objects that come from other subsystems are
// made in their place in that order.

#include "frontend/DbgFrm.h"

#include <string>

#include "emulink/EmulatorChannels.h"
#include "emulink/FrmCheck.h"
#include "emulink/ThrComp.h"
#include "frontend/GameConfigurationAdapter.h"
#include "frontend/catalogue/GameCatalogue.h"
#include "frontend/settings/Coins.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "input/ThrKeyb.h"
#include "platform/ErrorReport.h"
#include "platform/Paths.h"

namespace frontend {

namespace {
constexpr int kFormWidth = 650;  // wider than the screen, as the cabinet always had it
constexpr int kFormHeight = 480;
constexpr int kBeepHz = 5000;
constexpr int kBeepMs = 100;
constexpr platform::Millis kStartUpPause = 3000;
constexpr platform::Millis kFirstTick = 2000;
constexpr int kStartPreviewCountdown = 10;
const skin::Rect kPanelBounds{250, 70, 340, 300};
const skin::Rect kGaugeBounds{258, 322, 320, 41};
const skin::Rect kCreditsBounds{563, 440, 42, 30};
}  // namespace

TDbgFrm::TDbgFrm(MainFormParts parts)
    : skin::Form(parts.desktop, parts.loop),
      ZsCredits(2, kCreditsBounds),
      Pb1(kGaugeBounds),
      Panel1(kPanelBounds),
      app1(parts.processes, LauncherKind::AppExecute),
      app2(parts.processes, LauncherKind::AppExecute2),
      TimBloq1(parts.loop, 15000, false),
      TimBloq2(parts.loop, 15000, false),
      TimStartUp(parts.loop, 1000, false),
      TimerMessage(parts.loop, 800, true),
      TimWaitCredits(parts.loop, 600, false),
      TimAvi(parts.loop),
      parts_(parts) {
  ZsCredits.SetCaption("00");
  Pb1.SetRange(0, 100);
  Pb1.SetUnit("% Loading");
  Pb1.SetFormat("#0");
  app1.AppName = "c:\\lx\\lx.exe";
  app1.AppParam = " -resolution 0x0x32 ";
  AddWidget(Panel1);
  AddWidget(Pb1);
  AddWidget(ZsCredits);
  Skin().OnCustomAction = [this](int action) { SkeCustomAction(action); };
  TimBloq1.OnTimer = [this] { TimBloq1.SetEnabled(false); };
  TimBloq2.OnTimer = [this] { TimBloq2.SetEnabled(false); };
  TimWaitCredits.OnTimer = [this] { TimWaitCredits.SetEnabled(false); };
  TimStartUp.OnTimer = [this] { TimStartUpTimer(); };
  TimerMessage.OnTimer = [this] { TimerMessageTimer(); };
  TimAvi.OnTimer = [this] { TimAviTimer(); };
}

TDbgFrm::~TDbgFrm() {
  TimAvi.SetEnabled(false);
  Skin().OnCustomAction = nullptr;
  if (ThrKeyb) {
    ThrKeyb->Terminate();
    ThrKeyb->Join();
  }
}

void TDbgFrm::FormCreate() {
  platform::EventLoop& loop = parts_.loop;

  // 1. The game configuration tool, hidden; its per-game files live beside the games.
  if (parts_.gameConfiguration) {
    gameConfiguration_ = parts_.gameConfiguration;
  } else {
    FrmCheck = std::make_unique<emulink::TFrmCheck>(
        emulink::FrmCheckParts{loop, parts_.mailslots, watch, platform::ResolvePath("C:\\LX"),
                               emulink::CreatePatchMemory});
    FrmCheck->CurrentNameFile = [this] {
      return parts_.table.HasRow() ? parts_.table.NAMEFILE() : std::string();
    };
    toolLink_ = std::make_unique<GameConfigurationAdapter>(*FrmCheck);
    gameConfiguration_ = toolLink_.get();
  }

  // 2. The control-panel reader, suspended until the end of start-up.
  ThrKeyb = std::make_unique<input::TThrKeyb>(parts_.serialPorts, parts_.mailslots, loop, watch);
  ThrKeyb->TargetWindow = Handle();
  // Port failures end the program; the report is shown from the main thread.
  ThrKeyb->OnError = [this](const std::string& message) {
    {
      std::lock_guard lock(readerErrorMutex_);
      readerError_ = message;
    }
    parts_.loop.PostMessage(Handle(), kReaderFailed, 0, 0);
  };

  // 3. Card detection, when a TV backend is configured.
  if (parts_.tvOutput) parts_.tvOutput->btnAutoDetectClick();

  // 4. The optional start-up program and the updater from the disc; missing ones start nothing.
  app2.AppName = "c:\\windows\\system\\append.exe";
  app2.AppParam = " >NULL";
  app2.Execute();
  app2.AppName = "d:\\Patchor.exe";
  app2.AppParam = " >NULL";
  app2.Execute();

  // 5.
  Pb1.SetVisible(false);

  // 6.
  LoadSettings();
  RotateGames();

  // 7. The TV mode from the settings.
  if (parts_.tvOutput) {
    if (settings.iKhz15 == 1 || settings.iKhz15 == 2) {
      loop.Sleep(2000);
      parts_.tvOutput->chkNoInterlaceClick();
      loop.Sleep(1000);
      if (settings.iKhz15 == 1)
        parts_.tvOutput->chkModePALClick();
      else
        parts_.tvOutput->chkModeNTSCClick();
    }
  }

  // 8.
  SetUpVolume();

  // 9.
  SetBounds(0, 0, kFormWidth, kFormHeight);
  PageStart = 0;
  Highlight = 0;

  // 10.
  loop.Sleep(kStartUpPause);

  // 11. Without a skin there is no menu, no screen watch, no main tick and the reader stays
  // suspended.
  skin::SkinEngine& ske = Skin();
  if (!ske.HasSkin() || ske.Root() == nullptr) return;

  // 12. The first page is the top-ten page.
  platform::CatalogTable& tb = parts_.table;
  tb.First();
  for (int n = 1; n <= 10; ++n) {
    skin::SkinObject* button = ske.Find("BUT_" + std::to_string(n));
    if (!button) continue;
    button->SetEnabled(false);
    button->SetCaption(ButtonCaption(tb));
    tb.Next();
  }

  // 13. Only the program changes the banner's image.
  if (skin::SkinObject* msg = ske.Find("MSG")) {
    msg->SetEventText(skin::Event::Hover, "");
    msg->SetEventText(skin::Event::Leave, "");
  }

  // 14.
  if (skin::SkinObject* credits = ske.Find("CREDITS"))
    ZsCredits.SetPosition(credits->Bounds().left, credits->Bounds().top);

  // 15.
  Panel1.SetBounds(kPanelBounds);
  Panel1.Repaint();

  // 16.
  ske.Repaint();

  // 17. Highlighting button 1 also starts the first preview.
  HighlightButton(1);

  // 18. The screen watch, wired to the tool's region controls before it starts.
  if (FrmCheck) {
    ThrComp = std::make_unique<emulink::TThrComp>(watch, FrmCheck->Regions, loop,
                                                  FrmCheck->Handle(), emulink::CreatePatchMemory);
    ThrComp->Start();
  }

  // 19.
  ArrowPending = 2;
  if (parts_.hideCursor) parts_.hideCursor();
  SetBounds(0, 0, kFormWidth, kFormHeight);
  TimAvi.SetInterval(kFirstTick);
  TimAvi.SetEnabled(true);
  ThrKeyb->Start();
  PreviewCountdown = kStartPreviewCountdown;
  if (settings.iCredits < 0) settings.iCredits = 0;
}

void TDbgFrm::FormClose() {
  TimAvi.SetEnabled(false);
  if (ThrComp) {
    ThrComp->Terminate();
    ThrComp->Join();
  }
  if (ThrKeyb) ThrKeyb->Terminate();
}

void TDbgFrm::WndProc(const platform::Message& m) {
  switch (m.msg) {
    case input::WM_INPUTEVENT:
      WMInputEvent(m.wParam, m.lParam);
      break;
    case input::WM_GAMEKEY:
      WMPlayerKey(m.wParam, m.lParam);
      break;
    case input::WM_EMULATOREVENT:
      WMEmulatorEvent(m.wParam, m.lParam);
      break;
    case kReaderFailed: {
      std::string message;
      {
        std::lock_guard lock(readerErrorMutex_);
        message = readerError_;
      }
      if (!message.empty()) platform::ShowError(message, platform::Fatal::Yes);
      break;
    }
    default:
      break;
  }
}

void TDbgFrm::LoadSettings() {
  parts_.settingsStore.Load(settings);
  CoinRate = DeriveCoinRate(settings.iCoinCredits, CoinRate);
}

void TDbgFrm::SaveSettings() {
  parts_.settingsStore.Save(settings);
  CoinRate = DeriveCoinRate(settings.iCoinCredits, CoinRate);
}

void TDbgFrm::SetUpVolume() {
  beepVolume_ = BeepVolume(settings.iVolume);
  const int v = WaveValue(settings.iVolume);
  parts_.waveVolume.Set(static_cast<std::uint16_t>(v * 256), static_cast<std::uint16_t>(v * 256));
}

void TDbgFrm::Beep() {
  parts_.tone.Play(kBeepHz, platform::Waveform::Sawtooth, kBeepMs, beepVolume_, beepVolume_);
}

void TDbgFrm::RotateGames() {
  frontend::RotateGames(parts_.table, settings, parts_.loop.clock(), [this] { SaveSettings(); });
}

void TDbgFrm::CountGamePlay() {
  frontend::CountGamePlay(parts_.table, [this] { SaveSettings(); });
}

}  // namespace frontend
