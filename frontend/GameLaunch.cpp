// Starting a game in the emulator, following its loading reports, the start-up timer, key masks
// to the emulator, and the menu coming back when the emulator ends - also when it ends without
// saying so.

#include <algorithm>
#include <string>

#include "frontend/DbgFrm.h"
#include "frontend/catalogue/GameCatalogue.h"
#include "frontend/catalogue/NameFile.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "input/ThrKeyb.h"

namespace frontend {

using namespace input;

namespace {
constexpr int kMinStartUpMs = 2000;
constexpr int kMaxStartUpMs = 60000;
constexpr std::uint32_t kEndReport = 1000;
constexpr std::uint32_t kPlayer1Started = 2000;
constexpr std::uint32_t kPlayer2Started = 2001;
constexpr double kLoadedPercent = 90;
constexpr std::string_view kEmulatorOptions =
    " -noswitchbpp -noswitchres -notriplebuffer -sr 22050 ";
}  // namespace

void TDbgFrm::LaunchPreparation(int button) {
  if (watch.GameRunning.load() || settings.iCredits < 1) return;
  try {
    parts_.mediaPlayer.Stop();
  } catch (const std::exception&) {
    // the preview is stopped again by the launch
  }
  Panel1.Repaint();
  try {
    platform::CatalogTable& tb = parts_.table;
    PositionOnButton(tb, button, PageStart);
    const std::string nameFile = tb.NAMEFILE();
    if (gameConfiguration_) gameConfiguration_->PrepareRecognition(nameFile);
    LaunchGame(nameFile);
  } catch (const std::exception&) {
    // a game whose set-up fails is not started
  }
}

void TDbgFrm::LaunchGame(const std::string& nameFile) {
  PromptState = 1;
  if (watch.GameRunning.load() || settings.iCredits < 1) return;
  // The name becomes an emulator argument: only a plain game name may get that far.
  if (!IsValidNameFile(nameFile)) return;
  try {
    parts_.mediaPlayer.Stop();
  } catch (const std::exception&) {
    // a preview that cannot stop is hidden with its panel below
  }
  app1.AppParam = std::string(kEmulatorOptions) + nameFile;
  ShowPlayers();
  StartLevel = 1;
  LaunchPhase = 1;
  const int seconds = gameConfiguration_ ? gameConfiguration_->StartUpSeconds() : 0;
  const long ms = std::clamp(static_cast<long>(seconds) * 1000L, static_cast<long>(kMinStartUpMs),
                             static_cast<long>(kMaxStartUpMs));
  TimStartUp.SetInterval(ms);
  TimStartUp.SetEnabled(true);
  ThrKeyb->IdleTicks = 0;
  watch.GameRunning = true;
  app1.Execute();
  emulator_ = app1.ProcessInfo();
  emulatorLaunched_ = true;
  Pb1.SetValue(0);
  Pb1.SetVisible(false);
  RunCommandOn("MSG", "ChangeImage(LXUP,18,435,388,485)");
  Panel1.SetVisible(false);
  ThrKeyb->ForwardStage = 0;
  watch.Match(7) = false;
  if (gameConfiguration_) gameConfiguration_->ClearStartRegionCorner();
}

void TDbgFrm::SendKeyMask(std::uint32_t value) {
  // Opened for each write and closed again; no emulator means the mask is lost, silently.
  std::unique_ptr<platform::MailslotSink> slot =
      parts_.mailslots.OpenExisting(std::string(kKeyMailslot));
  if (!slot) return;
  const auto bytes = KeyMask{value}.Serialize();
  slot->Write(bytes);
}

void TDbgFrm::WMEmulatorEvent(std::uint32_t w, std::int32_t l) {
  if (!Pb1.Visible() && w != kEndReport && l != static_cast<std::int32_t>(kEndReport))
    Pb1.SetVisible(true);
  LaunchPhase = 1;
  if (w == kPlayer1Started || w == kPlayer2Started) {
    PlayerStarted(w == kPlayer1Started ? 1 : 2);
    return;
  }
  if (w == kEndReport && l == static_cast<std::int32_t>(kEndReport)) {
    EmulatorEnded();
    return;
  }
  // Loading progress. Without a total there is no progress to show.
  if (l == 0) return;
  double p = static_cast<double>(w) * (100.0 / static_cast<double>(l));
  if (p > 3) p -= 3;
  Pb1.SetValue(static_cast<int>(p));
  if (p > 0 && p < 20) Pb1.Repaint();
  if (p >= kLoadedPercent) {
    Pb1.SetVisible(false);
    LaunchPhase = 3;
    watch.GameRunning = true;
  }
}

void TDbgFrm::EmulatorEnded() {
  Pb1.SetVisible(false);
  LaunchPhase = 0;
  watch.GameRunning = false;
  PreviewCountdown = 1;
  ThrKeyb->IdleTicks = 1;
  TimStartUp.SetEnabled(false);
  watch.Match(7) = false;
  emulator_ = {};
  emulatorLaunched_ = false;
  FillPage();
}

void TDbgFrm::CheckEmulatorAlive() {
  // An emulator that crashed, or never started, sends no end report; act as if it had. This
  // holds also after a leave request, which clears GameRunning before the report comes.
  if (!emulatorLaunched_) return;
  if (emulator_.Started() && parts_.processes.Running(emulator_)) return;
  WMEmulatorEvent(kEndReport, static_cast<std::int32_t>(kEndReport));
}

void TDbgFrm::TimStartUpTimer() {
  TimStartUp.SetEnabled(false);
  watch.Match(7) = true;
}

}  // namespace frontend
