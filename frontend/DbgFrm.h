#pragma once
// The main menu form: the front-end's hub. Its creation builds everything that lives as long as
// the process (reader, screen watch, settings, catalogue, first menu page); afterwards it shows
// the skinned game menu, receives every input event and every report of the emulator, and runs
// the main tick. All of its handlers run on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "emulink/WatchFlags.h"
#include "frontend/AppExecute.h"
#include "frontend/settings/Settings.h"
#include "frontend/settings/SettingsStore.h"
#include "platform/Audio.h"
#include "platform/CatalogTable.h"
#include "platform/EventLoop.h"
#include "platform/Mailslot.h"
#include "platform/MediaPlayer.h"
#include "platform/SerialPort.h"
#include "skin/BarGauge.h"
#include "skin/Form.h"
#include "skin/SegmentLabel.h"
#include "skin/SkinEngine.h"
#include "skin/VideoPanel.h"

namespace input {
class TThrKeyb;
}
namespace emulink {
class TFrmCheck;
class TThrComp;
}  // namespace emulink

namespace frontend {

// The TV-output window as the main form uses it (present only when a TV backend is configured).
class TvOutput {
 public:
  virtual ~TvOutput() = default;
  virtual void btnAutoDetectClick() = 0;
  virtual void chkNoInterlaceClick() = 0;
  virtual void chkModePALClick() = 0;
  virtual void chkModeNTSCClick() = 0;
  virtual void chkModeVGAClick() = 0;
};

// The values the operator test menu edits: copied in before it is shown, taken back after.
// The game configuration tool as the main form uses it: recognition set-up before a launch, the
// overlay texts over the running game, the capture start and the game's start-up time.
class GameConfiguration {
 public:
  virtual ~GameConfiguration() = default;
  // Loads the game's recognition data, stops any comparison, sets Match1..Match6, clears Match7.
  virtual void PrepareRecognition(const std::string& nameFile) = 0;
  // Start-up time of the prepared game in seconds.
  virtual int StartUpSeconds() const = 0;
  // Shows text in overlay slot 1 (the prompt) or 2 (the credits) over the game.
  virtual void ShowOverlay(int slot, const std::string& text) = 0;
  // Hides slot 1.
  virtual void HideOverlay() = 0;
  // Starts comparing the regions the emulator copies out (the capture request).
  virtual void BtcompareClick() = 0;
  // Fills the top left 10x10 pixels of live image 7 with white.
  virtual void ClearStartRegionCorner() = 0;
};

struct TestMenuValues {
  std::int32_t iCoinCredits = 0, iCredits = 0, iVolume = 0;
  std::int32_t iUserCounter = 0, iUpdate = 0, iUpdatePer = 0;
};

class TestMenu {
 public:
  virtual ~TestMenu() = default;
  // Takes the copies and prepares the display.
  virtual void GiveValues(const TestMenuValues& v) = 0;
  // Shows the menu modally; returns when the operator leaves it.
  virtual void ShowModal() = 0;
  virtual TestMenuValues TakeValues() const = 0;
};

// The operator screens, created after the main form; input goes to the first visible one.
struct OperatorScreens {
  skin::Form* FrmSet = nullptr;
  skin::Form* FrmInp = nullptr;
  skin::Form* FrmTestMon = nullptr;
  skin::Form* FrmTest = nullptr;
  TestMenu* testMenu = nullptr;
};

// What the main form needs from outside; every member must outlive the form.
struct MainFormParts {
  platform::EventLoop& loop;
  SettingsStore& settingsStore;
  platform::CatalogTable& table;  // PARAMS2.DAT, opened by the rotation
  skin::Desktop& desktop;         // where the form is stacked and drawn
  platform::ToneGenerator& tone;  // the beep
  platform::WaveVolume& waveVolume;
  platform::MediaPlayer& mediaPlayer;        // the preview player
  platform::MailslotOpener& mailslots;       // key masks to the emulator
  platform::SerialPortFactory& serialPorts;  // the control panel
  ProcessStarter& processes;
  TvOutput* tvOutput = nullptr;  // null: no TV backend configured
  // null: the form makes the real game configuration tool and screen watch at start-up;
  // tests put a recording stand-in here (no screen watch is started then).
  GameConfiguration* gameConfiguration = nullptr;
  std::function<void()> hideCursor;  // the null cursor at the end of start-up
};

class TDbgFrm final : public skin::Form {
 public:
  explicit TDbgFrm(MainFormParts parts);
  ~TDbgFrm() override;

  // Start-up in the cabinet's order. Throws for errors that must stop the program (a catalogue
  // that cannot be opened, a settings file that cannot be written).
  void FormCreate();
  void FormClose();

  // The operator screens, created after the main form; input is routed to the one in front.
  void SetOperatorScreens(OperatorScreens* screens) { operatorScreens_ = screens; }

  void WndProc(const platform::Message& m) override;

  // --- handlers and operations, named as the cabinet's code names them ---
  void WMInputEvent(std::uint32_t code, std::int32_t lParam);
  void WMPlayerKey(std::uint32_t w, std::int32_t l);
  void WMEmulatorEvent(std::uint32_t w, std::int32_t l);
  void SkeCustomAction(int action);
  void TimRefreshTimer();
  void TimAviTimer();
  void TimStartUpTimer();
  void TimerMessageTimer();
  void LoadSettings();
  void SaveSettings();
  void SetUpVolume();
  void FillPage();
  void RotateGames();
  void CountGamePlay();
  void HighlightButton(int n);
  void UnhighlightButton(int n);
  void LaunchGame(const std::string& nameFile);
  void SendKeyMask(std::uint32_t value);
  void Beep();
  void TestButtonInGame();
  void ShowCreditsInGame();
  void LaunchPreparation(int button);
  void ShowPlayers();
  void PlayerStarted(int player);
  void EmulatorEnded();
  // Called by TimerMessage: ends the game when the emulator has gone without an end report.
  void CheckEmulatorAlive();

  // --- state, public so the screens, the tests and the workers' wiring can read it ---
  Settings settings;  // one field per CALC.INI key
  std::int32_t CoinRate = 0;
  std::int32_t Highlight = 0;
  std::int32_t PageStart = 0;
  std::int32_t ArrowPending = 2;
  bool MsgBlink = false;
  bool WaitBlink = false;
  std::int32_t LaunchPhase = 0;
  std::int32_t PromptState = 0;
  std::int32_t StartLevel = 0;
  bool TestMenuOpen = false;
  std::int32_t TicksSinceGame = 0;
  std::int32_t PromptTicks = 0;
  std::int32_t OverlayTicks = 0;
  double LastPageTime = 0;
  double LastExitTime = 0;
  double LastP2Time = 0;
  // The main tick's own counters.
  std::int32_t PreviewCountdown = 0;
  std::string PreviewPath;
  std::int32_t RefreshDivider = 0;
  std::int32_t ReadyIdleTicks = 0;

  // Components.
  skin::SegmentLabel ZsCredits;
  skin::BarGauge Pb1;
  skin::VideoPanel Panel1;
  TAppExecute app1;
  TAppExecute app2;  // the hidden launcher of the start-up program and the updater
  platform::Timer TimBloq1;
  platform::Timer TimBloq2;
  platform::Timer TimStartUp;
  platform::Timer TimerMessage;
  platform::Timer TimWaitCredits;
  platform::ThreadTimer TimAvi;
  emulink::WatchFlags watch;  // the screen watch's flags
  std::unique_ptr<input::TThrKeyb> ThrKeyb;
  std::unique_ptr<emulink::TFrmCheck> FrmCheck;  // the game configuration tool, hidden
  std::unique_ptr<emulink::TThrComp> ThrComp;    // the screen watch; stops before the tool goes

 private:
  void PreviewSelect(const std::string& nameFile);
  void PreviewOpen();
  void PreviewStep();
  void ExitRequest();
  void PageKey(std::int32_t code);
  void TvModeCycle();
  void OpenTestMenu();
  void BookCoinOnMenu();
  void OnKeyPress(char) override {}  // the menu is driven only by panel input
  void RunOn(const char* objectName, skin::Event e);
  void RunCommandOn(const char* objectName, const std::string& command);
  bool Routed(std::uint32_t code, std::int32_t lParam);
  // One key-mask pulse: wait, value, wait, 0, wait - with the reader paused throughout.
  void Pulse(std::uint32_t value, platform::Millis pause);
  bool PlayerMayStart(int player) const;
  bool GameWaits() const { return PlayerMayStart(1) && PlayerMayStart(2); }
  void ShowPrompt();
  void ShowCreditsSlot(const char* label);
  bool StartUpRunning() const { return TimStartUp.Enabled(); }

  // The reader's port failure, handed to the main thread (message private to this form).
  static constexpr std::uint32_t kReaderFailed = platform::WM_USER + 901;
  std::mutex readerErrorMutex_;
  std::string readerError_;

  MainFormParts parts_;
  std::unique_ptr<GameConfiguration> toolLink_;  // the main form's view of FrmCheck
  GameConfiguration* gameConfiguration_ = nullptr;
  int beepVolume_ = 0;
  platform::StartedProcess emulator_;  // the emulator we started, to notice when it has gone
  bool emulatorLaunched_ = false;
  OperatorScreens* operatorScreens_ = nullptr;
};

}  // namespace frontend
