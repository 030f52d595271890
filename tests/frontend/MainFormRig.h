/*
 * Builds a complete main form under a temporary cabinet root, so every path the form resolves
 * lands in files the test owns. The constructor sets the roots, writes the catalogue and a
 * CALC.INI, then hands the form references to the rig's own fakes, event loop and virtual clock;
 * for that reason the form is the last member and is destroyed first. Tests call Start once per
 * rig, drive the form with Input, GameKey and Emulator, and move time with Run. Each of those
 * three calls posts one message and handles everything pending before it returns. Results are read
 * back from the fakes' records, the form's fields, the skin and the files on disk.
 */
#pragma once
// A main form on virtual time with the real skin engine (the menu's definition text, no
// images), a real catalogue file and CALC.INI in a temporary cabinet root, and recording fakes
// for the beep, the wave volume, the preview player, the emulator's key mailslot, the serial
// port and process starts.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/DbgFrm.h"
#include "frontend/catalogue/GameCatalogue.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "input/ThrKeyb.h"
#include "platform/Paths.h"
#include "skin/Desktop.h"
#include "tests/common/TempDir.h"
#include "tests/frontend_catalogue/CatalogFixture.h"

namespace test {

// A port that opens and never receives anything. Its opening tells the test that the reader's
// thread has done its own start-up (which zeroes the idle counters) and will not touch them again.
class QuietPort final : public platform::SerialPort {
 public:
  // Keeps a reference to the factory's counter, so the factory must outlive every port it creates.
  explicit QuietPort(std::atomic<int>& opened) : opened_(opened) {}
  void SetReceiveHandler(ReceiveHandler) override {}
  void SetErrorHandler(ErrorHandler) override {}
  // Each open raises the shared counter that Start waits on; nothing is ever received afterwards.
  void Open(const std::string&) override {
    open_ = true;
    ++opened_;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  int BytesWaiting() override { return 0; }
  std::size_t Read(std::span<std::uint8_t>) override { return 0; }
  void Write(std::span<const std::uint8_t>) override {}
  void RequestNotify() override {}

 private:
  std::atomic<int>& opened_;
  bool open_ = false;
};

class QuietPorts final : public platform::SerialPortFactory {
 public:
  std::unique_ptr<platform::SerialPort> Create() override {
    return std::make_unique<QuietPort>(opened);
  }
  // Counts opens over all ports made by this factory. It is atomic because the reader's own thread
  // opens the port while Start polls from the test thread.
  std::atomic<int> opened{0};
};

// Records every key mask written while the emulator's mailslot "exists".
class RecordingMailslots final : public platform::MailslotOpener {
 public:
  // A test clears this to make OpenExisting return null, as when no emulator mailslot exists.
  bool emulatorRunning = true;
  std::vector<std::uint32_t> keyMasks;
  std::unique_ptr<platform::MailslotSink> OpenExisting(const std::string& name) override {
    if (!emulatorRunning) return nullptr;
    return std::make_unique<Sink>(*this, name);
  }

 private:
  struct Sink final : platform::MailslotSink {
    Sink(RecordingMailslots& o, std::string n) : owner(o), name(std::move(n)) {}
    // Only writes to the key mailslot are parsed, and bytes that do not parse as a key mask are
    // not recorded. The full size is always returned, so the writer sees every write succeed.
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
      if (name == input::kKeyMailslot) {
        auto mask = input::KeyMask::Parse(bytes);
        if (mask) owner.keyMasks.push_back(mask->value);
      }
      return bytes.size();
    }
    // The sink refers back to its opener, so it must not outlive the RecordingMailslots that made
    // it.
    RecordingMailslots& owner;
    std::string name;
  };
};

struct StartRecord {
  std::string program, commandLine, directory;
  platform::ShowWindow show;
};

// Records each start request. Tests set startSucceeds to false to make Start return -1 instead of
// 4242. Tests set running to false to make every started process look gone, since Running ignores
// which process it is asked about.
class RecordingStarter final : public frontend::ProcessStarter {
 public:
  std::vector<StartRecord> starts;
  bool startSucceeds = true;
  bool running = true;
  platform::StartedProcess Start(const std::string& programFile, const std::string& commandLine,
                                 const std::string& currentDirectory,
                                 platform::ShowWindow show) override {
    starts.push_back({programFile, commandLine, currentDirectory, show});
    return platform::StartedProcess{startSucceeds ? 4242 : -1};
  }
  bool Running(platform::StartedProcess&) override { return running; }
};

class RecordingTv final : public frontend::TvOutput {
 public:
  std::vector<std::string> calls;
  void btnAutoDetectClick() override { calls.push_back("AutoDetect"); }
  void chkNoInterlaceClick() override { calls.push_back("NoInterlace"); }
  void chkModePALClick() override { calls.push_back("PAL"); }
  void chkModeNTSCClick() override { calls.push_back("NTSC"); }
  void chkModeVGAClick() override { calls.push_back("VGA"); }
};

// A file that cannot be opened gives an empty string, because nothing is copied into the stream.
inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string MenuSkinText() {
  // Read from the source tree at run time, so the tests use the same skin definition as the assets
  // folder.
  return ReadText(std::filesystem::path(LUDRIX_SOURCE_DIR) / "assets/skins/main/main.skin");
}

// n games in use named g01.. with NAMEGAME "Game 01".., credits descending with the number.
inline std::vector<platform::CatalogRow> GamesInUse(int n) {
  std::vector<platform::CatalogRow> rows;
  for (int i = 1; i <= n; ++i) {
    char nf[16], ng[16];
    std::snprintf(nf, sizeof nf, "g%02d", i);
    std::snprintf(ng, sizeof ng, "Game %02d", i);
    rows.push_back(Game(nf, ng, "GR1", 100 - i, 0, i % 2 ? 1 : 2));
  }
  return rows;
}

class MainFormRig {
 public:
  explicit MainFormRig(const std::vector<platform::CatalogRow>& games = GamesInUse(45),
                       const std::string& skinText = MenuSkinText(), bool withTv = false,
                       frontend::GameConfiguration* configuration = nullptr,
                       frontend::TvOutput* tvOutput = nullptr) {
    // Set first, so the catalogue, the settings file and every path the form resolves later fall
    // inside the temporary directory.
    platform::SetRoots({dir.path() / "root", dir.path() / "run"});
    std::filesystem::create_directories(dir.path() / "root/drive_c/lx");
    std::filesystem::create_directories(dir.path() / "root/drive_c/WINDOWS");
    catalogue = dir.path() / "root/drive_c/lx/PARAMS2.DAT";
    ini = dir.path() / "root/drive_c/WINDOWS/CALC.INI";
    MakeCatalogue(catalogue, games);
    // No rotation unless a test asks for one.
    WriteIni("[ZEDOD]\nDtUpdate=" + TodayText() + "\n");
    // Opened only after the settings text exists on disk.
    settingsStore = std::make_unique<frontend::SettingsStore>(ini);
    table = std::make_unique<platform::CatalogTable>(catalogue);
    // The form gets references to members of this rig, so the rig must stay alive as long as the
    // form.
    frontend::MainFormParts parts{.loop = loop,
                                  .settingsStore = *settingsStore,
                                  .table = *table,
                                  .desktop = desktop,
                                  .tone = tone,
                                  .waveVolume = wave,
                                  .mediaPlayer = player,
                                  .mailslots = mailslots,
                                  .serialPorts = ports,
                                  .processes = starter,
                                  .tvOutput = tvOutput ? tvOutput
                                              : withTv ? &tv
                                                       : nullptr,
                                  .gameConfiguration = configuration,
                                  .hideCursor = {}};
    form = std::make_unique<frontend::TDbgFrm>(parts);
    // An empty skin text leaves the skin unloaded.
    if (!skinText.empty()) form->Skin().LoadFromText(skinText);
  }

  // Gives the virtual clock's local date as day, month and four-digit year separated by slashes,
  // each field zero-padded. This matches the DtUpdate entries tests write so that no rotation
  // happens.
  std::string TodayText() const {
    int y, m, d;
    platform::DecodeDate(clock.LocalNow(), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
  }
  // Replaces the whole file, so a test that writes its own settings after construction discards
  // the text the constructor wrote.
  void WriteIni(const std::string& text) { std::ofstream(ini) << text; }

  // Start-up, then the form shown as the program does.
  void Start() {
    form->FormCreate();
    form->Show();
    // Time here is virtual but the reader's thread is real: wait until it has started.
    if (form->TimAvi.Enabled()) {
      // Waits at most 400 × 5 ms = 2 s of real time for the reader's thread to open its port, then
      // goes on either way. When TimAvi is not enabled, it does not wait at all.
      for (int i = 0; i < 400 && ports.opened.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Handles all pending messages before returning, so the test's next assertion sees the result;
  // reports default to a key report.
  void Input(std::uint32_t code, std::int32_t lParam = input::kReportKey) {
    loop.PostMessage(form->Handle(), input::WM_INPUTEVENT, code, lParam);
    loop.ProcessPending();
  }
  // The key code travels in lParam, with kGameKeyInGame in wParam.
  void GameKey(std::int32_t code) {
    loop.PostMessage(form->Handle(), input::WM_GAMEKEY, input::kGameKeyInGame, code);
    loop.ProcessPending();
  }
  void Emulator(std::uint32_t w, std::int32_t l) {
    loop.PostMessage(form->Handle(), input::WM_EMULATOREVENT, w, l);
    loop.ProcessPending();
  }
  void Run(platform::Millis ms) { loop.RunFor(ms); }

  // The skin names the menu buttons BUT_1 to BUT_10.
  std::string Caption(int n) { return form->Skin().Find("BUT_" + std::to_string(n))->Caption(); }
  std::vector<std::string> Captions() {
    std::vector<std::string> c;
    for (int n = 1; n <= 10; ++n) c.push_back(Caption(n));
    return c;
  }
  const skin::Look& LookOf(const char* name) { return form->Skin().Find(name)->CurrentLook(); }
  std::string Ini() { return ReadText(ini); }
  input::TThrKeyb& Reader() { return *form->ThrKeyb; }

  // First member: the temporary directory is created before, and removed after, everything that
  // uses its files.
  TempDir dir;
  std::filesystem::path catalogue, ini;
  // Declared before loop, which is built from it.
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  skin::Desktop desktop;
  std::unique_ptr<frontend::SettingsStore> settingsStore;
  std::unique_ptr<platform::CatalogTable> table;
  platform::RecordingToneGenerator tone;
  platform::RecordingWaveVolume wave;
  platform::FakeMediaPlayer player;
  RecordingMailslots mailslots;
  QuietPorts ports;
  RecordingStarter starter;
  RecordingTv tv;
  // Last member, so it is destroyed first, before the fakes and stores it refers to.
  std::unique_ptr<frontend::TDbgFrm> form;
};

}  // namespace test
