// Program entry of the front-end: options, the platform parts, the main form and its start-up,
// then the message loop. A quit message ends the process at once, as the updater expects.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frontend/DbgFrm.h"
#include "frontend/OperatorScreenSet.h"
#include "frontend/TvOutputWindow.h"
#include "input/VirtualPanel.h"
#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "platform/WindowEndpoint.h"
#include "skin/Desktop.h"
#include "skin/Display.h"

namespace {

struct Options {
  std::optional<std::string> root;
  std::optional<std::string> runtime;
  std::string tvout = "off";
  bool headless = false;
  std::string screenshot;
  bool virtualPanel = false;
  bool fullScreen = false;
};

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

[[noreturn]] void Usage(const char* why) {
  std::fprintf(
      stderr,
      "ludrix: %s\nusage: ludrix [--root DIR] [--runtime DIR] [--tvout off|virtual:CHIP|ports]"
      " [--headless] [--fullscreen] [--screenshot FILE.png] [--virtual-panel]\n",
      why);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  if (const char* v = Env("LUDRIX_TVOUT")) o.tvout = v;
  if (const char* v = Env("LUDRIX_HEADLESS")) o.headless = std::strcmp(v, "0") != 0;
  if (const char* v = Env("LUDRIX_SCREENSHOT")) o.screenshot = v;
  if (const char* v = Env("LUDRIX_VIRTUAL_PANEL")) o.virtualPanel = std::strcmp(v, "0") != 0;
  if (const char* v = Env("LUDRIX_FULLSCREEN")) o.fullScreen = std::strcmp(v, "0") != 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(("missing value for " + a).c_str());
      return argv[++i];
    };
    if (a == "--root")
      o.root = value();
    else if (a == "--runtime")
      o.runtime = value();
    else if (a == "--tvout")
      o.tvout = value();
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--screenshot")
      o.screenshot = value();
    else if (a == "--fullscreen")
      o.fullScreen = true;
    else if (a == "--virtual-panel")
      o.virtualPanel = true;
    else
      Usage(("unknown option " + a).c_str());
  }
  return o;
}

// Skins live beside the programs: <build>/bin/ludrix finds <build>/skins.
std::filesystem::path SkinFolder(const char* name) {
  if (const char* v = Env("LUDRIX_SKINS")) return std::filesystem::path(v) / name;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  for (const auto& base : {exe.parent_path() / "skins", exe.parent_path().parent_path() / "skins",
                           exe.parent_path().parent_path() / "share" / "ludrix" / "skins"}) {
    if (std::filesystem::is_directory(base / name, ec)) return base / name;
  }
  return exe.parent_path().parent_path() / "skins" / name;
}

// The screen is written to the screenshot file about once a second while the program runs.
class ScreenshotWriter {
 public:
  ScreenshotWriter(skin::Display& display, std::string path)
      : display_(display), path_(std::move(path)) {}
  void Write() {
    if (path_.empty()) return;
    std::string error;
    if (!display_.Screenshot(path_, &error) && !reported_) {
      std::fprintf(stderr, "ludrix: screenshot %s: %s\n", path_.c_str(), error.c_str());
      reported_ = true;
    }
  }

 private:
  skin::Display& display_;
  std::string path_;
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  platform::Roots roots = platform::RootsFromEnvironment();
  if (options.root) roots.root = *options.root;
  if (options.runtime) roots.runtime = *options.runtime;
  platform::SetRoots(roots);
  if (options.headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  platform::RealClock clock;
  platform::EventLoop loop(clock, platform::EventLoop::Time::Real);
  // The application's error report: the message is shown and the cabinet goes on (a settings
  // file that cannot be written, a table error on an operator screen).
  loop.OnHandlerError = [](const std::exception& e) {
    platform::ShowError(e.what(), platform::Fatal::No);
  };
  skin::Desktop desktop;
  std::unique_ptr<skin::Display> display;
  try {
    display = std::make_unique<skin::Display>(desktop,
                                              options.headless     ? skin::DisplayMode::Headless
                                              : options.fullScreen ? skin::DisplayMode::FullScreen
                                                                   : skin::DisplayMode::Window);
  } catch (const std::exception& e) {
    platform::ShowError(e.what(), platform::Fatal::Yes);
  }
  platform::SetErrorWindowAvailable(!options.headless);

  frontend::SettingsStore settingsStore(platform::ResolvePath("C:\\WINDOWS\\CALC.INI"));
  platform::CatalogTable table(platform::ResolvePath(std::string(platform::kCatalogueFile)));
  // The mixer first: it also quiets the sound library's own complaints on a machine without a
  // card, before the tone generator looks for a device.
  std::unique_ptr<platform::WaveVolume> waveVolume = platform::CreateAlsaWaveVolume();
  platform::SdlToneGenerator tone;
  std::unique_ptr<platform::MediaPlayer> mediaPlayer = platform::CreateFfmpegMediaPlayer();
  platform::RuntimeMailslots mailslots;
  platform::TermiosPortFactory serialPorts(platform::CurrentRoots().root);
  frontend::SystemProcessStarter processes;

  // The keyboard panel must exist before the reader opens COM2.
  std::unique_ptr<input::VirtualPanel> virtualPanel;
  if (options.virtualPanel) {
    try {
      virtualPanel = std::make_unique<input::VirtualPanel>();
      display->RawKeyHook = [&](int scanCode, bool down) {
        return virtualPanel->KeyEvent(scanCode, down);
      };
    } catch (const std::exception& e) {
      platform::ShowError(std::string("Virtual panel: ") + e.what(), platform::Fatal::Yes);
    }
  }

  // The TV-output window exists only when a TV backend is configured.
  std::unique_ptr<frontend::TvOutputWindow> tvOutput;
  if (options.tvout != "off") {
    try {
      tvOutput = std::make_unique<frontend::TvOutputWindow>(options.tvout, loop,
                                                            [&] { loop.PostQuit(0); });
    } catch (const std::exception& e) {
      platform::ShowError(std::string("TV output: ") + e.what(), platform::Fatal::Yes);
    }
  }

  frontend::MainFormParts parts{.loop = loop,
                                .settingsStore = settingsStore,
                                .table = table,
                                .desktop = desktop,
                                .tone = tone,
                                .waveVolume = *waveVolume,
                                .mediaPlayer = *mediaPlayer,
                                .mailslots = mailslots,
                                .serialPorts = serialPorts,
                                .processes = processes,
                                .tvOutput = tvOutput.get(),
                                .hideCursor = [&] { display->SetCursorVisible(false); }};
  frontend::TDbgFrm form(parts);
  try {
    form.Skin().Load(SkinFolder("main"), "main");
  } catch (const std::exception& e) {
    // Without a skin the form shows no menu, as the cabinet does when its skin store is empty.
    std::fprintf(stderr, "ludrix: %s\n", e.what());
  }

  std::unique_ptr<platform::WindowEndpoint> endpoint;
  try {
    endpoint = std::make_unique<platform::WindowEndpoint>("TDbgFrm", loop, form.Handle());
  } catch (const std::exception& e) {
    platform::ShowError(e.what(), platform::Fatal::Yes);
  }

  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    platform::ShowError(e.what(), platform::Fatal::Yes);
  }
  frontend::OperatorScreenSet operatorScreens(
      desktop, loop, tone, SkinFolder,
      platform::ResolvePath(std::string(platform::kCatalogueFile)));
  form.SetOperatorScreens(&operatorScreens.Screens());
  form.SetStayOnTop(true);
  form.Show();

  ScreenshotWriter screenshots(*display, options.screenshot);
  bool closeRequested = false;
  display->OnQuit = [&] {
    closeRequested = true;
    loop.PostQuit(0);
  };
  constexpr platform::Millis kFramePeriod = 20;
  constexpr int kFramesPerScreenshot = 50;
  int frames = 0;
  platform::Timer frameTimer(loop, kFramePeriod, true);
  frameTimer.OnTimer = [&] {
    display->Pump();
    display->Render();
    if (++frames >= kFramesPerScreenshot) {
      frames = 0;
      screenshots.Write();
    }
  };
  display->Render(skin::Redraw::Always);
  screenshots.Write();

  const int code = loop.Run();
  screenshots.Write();
  if (!closeRequested) {
    // A quit message ends the process at once: no closing handler, workers not asked to stop.
    std::fflush(nullptr);
    _exit(code);
  }
  form.FormClose();
  return code;
}
