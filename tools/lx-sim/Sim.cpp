// The stand-in emulator's run. See Sim.h.

#include "tools/lx-sim/Sim.h"

#include <csignal>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "emulink/EmulatorChannels.h"
#include "emulink/Patches.h"
#include "emulink/Records.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "platform/Bitmap.h"
#include "platform/Mailslot.h"
#include "platform/SharedMemory.h"
#include "platform/WindowEndpoint.h"
#include "tools/lx-sim/Font.h"
#include "tools/lx-sim/Window.h"

namespace lxsim {

namespace {

using Clock = std::chrono::steady_clock;
using emulink::CaptureRecord;
using emulink::OverlayRecord;
using platform::Bitmap;

// 20 ms per frame is 50 frames a second; a picture file every 25 frames is every half second at
// that rate.
constexpr int kFrameMs = 20;
constexpr int kProgressSteps = 20;
constexpr int kFramesPerPicture = 25;

// Set by the signal handlers and read once per frame by the loop.
std::atomic<bool> g_stop{false};
extern "C" void OnSignal(int) {
  g_stop = true;
}

// One line per record and event, flushed at once so a reader sees it while the run goes on.
class Log final {
 public:
  // Appends to the log; an empty path means no log, and a file that cannot open is reported once,
  // after which Line does nothing.
  explicit Log(const std::string& path) : start_(Clock::now()) {
    if (!path.empty()) file_ = std::fopen(path.c_str(), "a");
    if (!path.empty() && !file_)
      std::fprintf(stderr, "lx-sim: cannot write log %s\n", path.c_str());
  }
  ~Log() {
    if (file_) std::fclose(file_);
  }
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  void Line(const std::string& text) {
    if (!file_) return;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
    // Each line starts with milliseconds since the Log was made.
    std::fprintf(file_, "%lld %s\n", static_cast<long long>(ms), text.c_str());
    std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
  Clock::time_point start_;
};

// Newline becomes \n, quote and backslash get a backslash, and any other byte below 32 or above
// 126 becomes \xHH, e.g. 0x07 gives \x07.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + static_cast<char>(c);
    else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string Describe(const emulink::RegionRect& r) {
  std::ostringstream s;
  s << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom;
  return s.str();
}

std::string Describe(const CaptureRecord& r) {
  std::ostringstream s;
  s << "CAPTURE command=" << r.Command << " second=" << r.SecondWord << " handles=";
  for (int k = 1; k <= emulink::kRegions; ++k) s << (k > 1 ? "," : "") << r.LiveHandle(k);
  s << " view=" << r.ViewWindow;
  for (int k = 1; k <= emulink::kRegions; ++k) s << " rect" << k << '=' << Describe(r.Rect(k));
  s << " viewrect=" << Describe(r.ViewRect) << " offset=" << r.OffsetX << ',' << r.OffsetY
    << " viewsize=" << r.ViewWidth << 'x' << r.ViewHeight << " startup=" << r.StartUpTime;
  return s.str();
}

std::string Describe(const OverlayRecord& r) {
  std::ostringstream s;
  s << "OVERLAY command=" << r.Command;
  for (int slot = 1; slot <= 2; ++slot)
    s << " slot" << slot << '=' << r.Placement(slot).X << ',' << r.Placement(slot).Y << ' '
      << Quoted(r.Text(slot));
  return s.str();
}

std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// The front-end's main window, found again whenever a post fails (it may come and go).
class FrontEnd final {
 public:
  // Finds the window on first use; a failed post forgets it so the next call searches again, and
  // with no window it returns false without posting.
  bool Post(std::uint32_t msg, std::uint32_t w, std::int32_t l) {
    if (!window_) window_ = platform::FindWindow(std::string(emulink::kMainWindowClass));
    if (!window_) return false;
    if (platform::PostMessage(*window_, msg, w, l)) return true;
    window_.reset();
    return false;
  }

 private:
  std::optional<platform::RemoteWindow> window_;
};

// The overlay slots over the picture: the prompt in the middle, the credits at the bottom, the
// test message at the top.
void DrawOverlay(Bitmap& b, const OverlayRecord& o) {
  for (int slot = 1; slot <= 2; ++slot) {
    const emulink::OverlayPlacement p = o.Placement(slot);
    if (p == OverlayRecord::kHidden || o.Text(slot).empty()) continue;
    std::vector<std::string> lines;
    std::string line;
    for (char c : o.Text(slot)) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
    int w = 0;
    for (const auto& l : lines) w = std::max(w, TextWidth(l));
    const int boxW = w + 10, boxH = static_cast<int>(lines.size()) * 10 + 6;
    const int x = (kScreenWidth - boxW) / 2;
    int y = (kScreenHeight - boxH) / 2;
    if (p == OverlayRecord::kSlot2Shown) y = kScreenHeight - boxH - 14;
    if (p == OverlayRecord::kTestMessage) y = 20;
    b.FillRect(x, y, boxW, boxH, platform::Rgb(0, 0, 96));
    b.FillRect(x, y, boxW, 1, platform::kWhite);
    b.FillRect(x, y + boxH - 1, boxW, 1, platform::kWhite);
    b.FillRect(x, y, 1, boxH, platform::kWhite);
    b.FillRect(x + boxW - 1, y, 1, boxH, platform::kWhite);
    for (std::size_t i = 0; i < lines.size(); ++i)
      DrawText(b, x + 5, y + 4 + static_cast<int>(i) * 10, lines[i], platform::Rgb(255, 230, 0));
  }
}

// The bar fills 280 * percent / 100 pixels, so 50 percent fills 140.
Bitmap LoadingPicture(const Game& game, int percent) {
  Bitmap b(kScreenWidth, kScreenHeight, platform::kBlack);
  DrawText(b, 20, 90, "LOADING " + game.Title(), platform::kWhite, 2);
  b.FillRect(20, 120, 280, 10, platform::Rgb(60, 60, 60));
  b.FillRect(20, 120, 280 * percent / 100, 10, platform::Rgb(0, 200, 0));
  return b;
}

class Run final {
 public:
  // options_ is a reference, so the SimOptions passed in must outlive the Run.
  explicit Run(const SimOptions& o) : options_(o), log_(o.logPath), game_(o.nameFile, o.game) {}

  // Any mailslot that cannot be made ends the run with status 1, but End still reports the end to
  // the front-end.
  int Go() {
    std::unique_ptr<platform::MailslotReceiver> key, capture, overlay;
    try {
      key = std::make_unique<platform::MailslotReceiver>(std::string(emulink::kKeyMailslot));
      capture =
          std::make_unique<platform::MailslotReceiver>(std::string(emulink::kCaptureMailslot));
      overlay =
          std::make_unique<platform::MailslotReceiver>(std::string(emulink::kOverlayMailslot));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lx-sim: %s\n", e.what());
      log_.Line(std::string("ERROR ") + e.what());
      return End(1);
    }
    log_.Line("READY " + options_.nameFile);

    std::unique_ptr<SimWindow> window;
    if (!options_.headless) {
      // A window that cannot be made is not fatal; the run carries on headless.
      try {
        window = std::make_unique<SimWindow>(("lx-sim " + game_.Title()).c_str(), kScreenWidth,
                                             kScreenHeight);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "lx-sim: %s; running without a window\n", e.what());
      }
    }

    // Twenty equal steps over the load time, at least 1 ms each: 5000 ms gives 250 ms per step.
    const int stepMs = std::max(1, options_.loadMs / kProgressSteps);
    int progress = 0;
    auto nextReport = Clock::now() + std::chrono::milliseconds(stepMs);
    auto last = Clock::now();
    std::string endReason;
    while (endReason.empty()) {
      const auto frameStart = Clock::now();
      if (g_stop) endReason = "signal";
      if (window && !window->Pump()) endReason = "window";

      // Each mailslot is read until it returns no record, so every record queued since the last
      // frame is handled before drawing.
      for (auto bytes = key->Receive(0); bytes; bytes = key->Receive(0)) KeyRecord(*bytes);
      for (auto bytes = capture->Receive(0); bytes; bytes = capture->Receive(0))
        CaptureBytes(*bytes);
      for (auto bytes = overlay->Receive(0); bytes; bytes = overlay->Receive(0))
        OverlayBytes(*bytes);
      if (game_.LeaveRequested() && endReason.empty()) endReason = "leave";

      // The game advances by the real time since the last frame, so late frames do not slow it
      // down.
      const int elapsed = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(frameStart - last).count());
      last = frameStart;
      Bitmap picture;
      if (progress < kProgressSteps) {
        // A delayed frame catches up several steps, each posted with the step in wParam and 20 in
        // lParam.
        while (progress < kProgressSteps && frameStart >= nextReport) {
          ++progress;
          nextReport += std::chrono::milliseconds(stepMs);
          front_.Post(input::WM_EMULATOREVENT, static_cast<std::uint32_t>(progress),
                      kProgressSteps);
          log_.Line("PROGRESS " + std::to_string(progress) + "/" + std::to_string(kProgressSteps));
          // On the last step the game is not advanced; play time starts counting from the next
          // frame.
          if (progress == kProgressSteps) {
            log_.Line("LOADED");
            // The emulator asks the front-end to start capturing once the game is up.
            front_.Post(input::WM_GAMEKEY, input::kGameKeyCapture, 0);
            LogScreen();
          }
        }
        picture = LoadingPicture(game_, progress * 100 / kProgressSteps);
      } else {
        game_.Advance(elapsed);
        LogScreen();
        picture = game_.Picture();
      }
      // Patches come from the game picture before the overlay is drawn, so overlay boxes never
      // reach the front-end's comparison.
      WritePatches(picture);
      DrawOverlay(picture, overlay_);
      if (window) window->Present(picture);
      if (!options_.picturePath.empty() && ++frames_since_picture_ >= kFramesPerPicture) {
        frames_since_picture_ = 0;
        try {
          platform::SaveBmp32(options_.picturePath, picture);
        } catch (const std::exception&) {
          // a picture that cannot be written is skipped; the game goes on
        }
      }
      // A frame that took longer than 20 ms does not sleep at all.
      std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(kFrameMs));
    }
    log_.Line("STOP " + endReason);
    return End(0);
  }

 private:
  // Posts the end report with the same value in both parameters and logs END, whatever the status.
  int End(int status) {
    front_.Post(input::WM_EMULATOREVENT, emulink::kEndReport,
                static_cast<std::int32_t>(emulink::kEndReport));
    log_.Line("END");
    return status;
  }

  void KeyRecord(const std::vector<std::uint8_t>& bytes) {
    const auto mask = input::KeyMask::Parse(bytes);
    if (!mask) {
      log_.Line("BADRECORD MAMEKEY " + std::to_string(bytes.size()));
      return;
    }
    log_.Line("KEY " + Hex(mask->value));
    const int creditsBefore = game_.Credits();
    const std::vector<int> started = game_.KeyMask(mask->value);
    // Credits are logged only when a coin added one or a start took one.
    if (game_.Credits() > creditsBefore || !started.empty())
      log_.Line("CREDITS " + std::to_string(game_.Credits()));
    for (int player : started) {
      const std::uint32_t report =
          player == 1 ? emulink::kPlayer1Started : emulink::kPlayer2Started;
      log_.Line("START player=" + std::to_string(player) + " report=" + std::to_string(report));
      front_.Post(input::WM_EMULATOREVENT, report, 0);
    }
  }

  void CaptureBytes(const std::vector<std::uint8_t>& bytes) {
    const auto r = CaptureRecord::Parse(bytes);
    if (!r) {
      log_.Line("BADRECORD MAMEINP " + std::to_string(bytes.size()));
      return;
    }
    // The whole record is replaced; regions and offsets are always those of the latest capture
    // record.
    capture_ = *r;
    log_.Line(Describe(*r));
  }

  void OverlayBytes(const std::vector<std::uint8_t>& bytes) {
    const auto r = OverlayRecord::Parse(bytes);
    if (!r) {
      log_.Line("BADRECORD MAMEDLG " + std::to_string(bytes.size()));
      return;
    }
    overlay_ = *r;
    log_.Line(Describe(*r));
  }

  void LogScreen() {
    // Logs only on a change of screen; the first call always logs.
    if (logged_screen_ && *logged_screen_ == game_.CurrentScreen()) return;
    logged_screen_ = game_.CurrentScreen();
    log_.Line(std::string("SCREEN ") + ScreenName(game_.CurrentScreen()));
  }

  // The patches of the regions the front-end captures, from the game's own picture (the
  // overlay is not part of it).
  void WritePatches(const Bitmap& picture) {
    bool any = false;
    for (int k = 1; k <= emulink::kRegions; ++k) any = any || capture_.LiveHandle(k) != 0;
    // Nothing is written until the front-end has given some region a live handle.
    if (!any) return;
    if (!shm_) {
      try {
        // Opened lazily; until the front-end has made the memory, each frame tries again.
        shm_ = emulink::OpenPatchMemory();
      } catch (const std::exception&) {
        return;  // the front-end has not made it yet; try again next frame
      }
    }
    emulink::PatchBlock block;
    // A counter that grows with each block written.
    block.Unused = ++frame_;
    block.Header = emulink::PatchHeader();
    for (int k = 1; k <= emulink::kRegions; ++k) {
      if (capture_.LiveHandle(k) == 0) continue;
      const emulink::RegionRect& r = capture_.Rect(k);
      // Each patch starts at the region's top-left plus the capture offsets, the same offsets used
      // when the recognition files were made.
      block.PatchOf(k) = emulink::MakePatch(block.Header, picture, r.Left + capture_.OffsetX,
                                            r.Top + capture_.OffsetY);
    }
    // The block is written whole while the shared mutex is held.
    shm_->Mutex().Lock();
    shm_->Write(0, block.Serialize());
    shm_->Mutex().Unlock();
  }

  const SimOptions& options_;
  Log log_;
  Game game_;
  FrontEnd front_;
  CaptureRecord capture_;
  OverlayRecord overlay_;
  std::unique_ptr<platform::SharedMemory> shm_;
  std::uint32_t frame_ = 0;
  std::optional<Screen> logged_screen_;
  int frames_since_picture_ = 0;
};

}  // namespace

// Posts the end report through a new window lookup, for use without a Run.
void ReportEnd() {
  FrontEnd().Post(input::WM_EMULATOREVENT, emulink::kEndReport,
                  static_cast<std::int32_t>(emulink::kEndReport));
}

int RunSim(const SimOptions& options) {
  // Handlers are installed before the run starts; they only set g_stop, which the loop checks at
  // the start of each frame.
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGHUP, OnSignal);
  Run run(options);
  return run.Go();
}

}  // namespace lxsim
