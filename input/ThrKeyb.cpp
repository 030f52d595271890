// The control-panel reader. See ThrKeyb.h.

#include "input/ThrKeyb.h"

#include "input/InputCodes.h"
#include "input/KeyMask.h"

namespace input {

namespace {

// Inputs that an EscapeNext request leaves as they are (it is still consumed by them).
constexpr bool EscapeExempt(InputCode code) {
  return code == kcStart1 || code == kcStart2 || code == kcCoin1 || code == kcCoin2 ||
         code == kcTest;
}

constexpr int kCoin1Bit = PanelBitOf(kcCoin1);
constexpr int kCoin2Bit = PanelBitOf(kcCoin2);

}  // namespace

TThrKeyb::TThrKeyb(platform::SerialPortFactory& ports, platform::MailslotOpener& mailslots,
                   platform::MessagePoster& poster, const emulink::WatchFlags& watch)
    : ports_(ports), mailslots_(mailslots), poster_(poster), watch_(watch) {}

TThrKeyb::~TThrKeyb() {
  Terminate();
  Join();
}

void TThrKeyb::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { ThreadBody(); });
}

void TThrKeyb::Terminate() {
  {
    std::lock_guard lock(stop_mutex_);
    terminated_ = true;
  }
  stop_cv_.notify_all();
}

void TThrKeyb::Join() {
  if (thread_.joinable()) thread_.join();
}

void TThrKeyb::ThreadBody() {
  IdleTicks = 0;
  LastMask = 0;
  key_slot_.reset();

  // Thread priorities are left to the system: opening the port is not time-critical here.
  auto port = ports_.Create();
  // The port outlives its event thread, so the handler may hold it directly.
  port->SetReceiveHandler([this, p = port.get()](int n) { OnReceive(*p, n); });
  port->SetErrorHandler([this](const std::string& message) {
    if (OnError) OnError(message);
  });
  try {
    port->Open(kPortName);
  } catch (const std::exception& e) {
    if (OnError) OnError(e.what());
    return;
  }
  {
    std::lock_guard lock(port_mutex_);
    port_ = std::move(port);
    // Bytes announced while a pause was lifted before the port was handed over are not lost.
    port_->RequestNotify();
  }

  // The thread has nothing more to do than wait for the end. Waiting on the condition variable
  // rather than polling the request every second makes termination take effect at once.
  {
    std::unique_lock lock(stop_mutex_);
    stop_cv_.wait(lock, [this] { return terminated_; });
  }

  std::lock_guard lock(port_mutex_);
  port_->Close();
  port_.reset();
}

void TThrKeyb::Pause() {
  std::lock_guard lock(batch_mutex_);
  paused_ = true;
}

void TThrKeyb::Resume() {
  {
    std::lock_guard lock(batch_mutex_);
    paused_ = false;
  }
  std::lock_guard lock(port_mutex_);
  if (port_) port_->RequestNotify();
}

void TThrKeyb::OnReceive(platform::SerialPort& port, int bytesWaiting) {
  int n = bytesWaiting;
  while (n > 0) {
    std::lock_guard lock(batch_mutex_);
    if (paused_) return;
    if (read_buffer_.size() < static_cast<std::size_t>(n)) read_buffer_.resize(n);
    const std::size_t got = port.Read(std::span(read_buffer_.data(), static_cast<std::size_t>(n)));
    ProcessReceived(std::span<const std::uint8_t>(read_buffer_.data(), got));
    n = port.BytesWaiting();
  }
}

void TThrKeyb::ProcessReceived(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t c : bytes) {
    if (const auto mask = frame_.Push(c)) DecodeFrame(*mask);
  }
}

void TThrKeyb::Post(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam) {
  poster_.PostMessage(TargetWindow.load(), msg, wParam, lParam);
}

void TThrKeyb::DecodeFrame(std::uint32_t mask) {
  const bool gameRunning = watch_.GameRunning.load();
  for (int bit = 0; bit < kPanelBits; ++bit) {
    const bool pressed = ((mask >> bit) & 1u) == 0;
    InputCode code = pressed ? kPanelBitCode[bit] : kcNone;

    if (bit == kCoin1Bit && code == kcNone) coin1_latch_ = false;
    if (bit == kCoin2Bit && code == kcNone) coin2_latch_ = false;

    if (code != kcNone && EscapeNext.load() == 1) {
      if (!EscapeExempt(code)) code = kcEscape;
      EscapeNext = 0;
    }

    switch (code) {
      case kcNone:
        continue;
      case kcEscape:
        Post(WM_INPUTEVENT, kcEscape, kReportKey);
        Post(WM_GAMEKEY, kGameKeyInGame, kcEscape);
        continue;
      case kcStart1:
      case kcStart2:
        // A start ends the frame: later inputs are not reported and nothing is forwarded, so
        // a start never reaches the game through the mask.
        if (gameRunning) {
          Post(WM_GAMEKEY, kGameKeyInGame, code);
        } else {
          Post(WM_INPUTEVENT, code, kReportKey);
        }
        return;
      case kcCoin1:
        if (!coin1_latch_) Post(WM_INPUTEVENT, kcCoin1, kReportSpecial);
        coin1_latch_ = true;
        continue;
      case kcCoin2:
        if (!coin2_latch_) Post(WM_INPUTEVENT, kcCoin2, kReportSpecial);
        coin2_latch_ = true;
        continue;
      case kcP1Up:
      case kcP1Down:
      case kcP1Left:
      case kcP1Right:
        Post(WM_GAMEKEY, kGameKeyInGame, code);
        break;
      case kcTest:
        Post(WM_INPUTEVENT, gameRunning ? kcTestInGame : kcTest, kReportSpecial);
        break;
      case kcTvMode:
        Post(WM_INPUTEVENT, kcTvMode, kReportSpecial);
        continue;
      default:
        break;
    }
    // Ordinary key report.
    Post(WM_INPUTEVENT, code, kReportKey);
    IdleTicks = 0;
    GameIdleTicks = 0;
  }

  const std::uint32_t watched = mask & kWatchedBits;
  if (watched != LastMask.load()) {
    LastMask = watched;
    if (ForwardStage.load() > 1) SendKeyMask(KeyMask::FromPanel(mask).value);
  }
}

void TThrKeyb::SendKeyMask(std::uint32_t value) {
  if (!key_slot_) key_slot_ = mailslots_.OpenExisting(std::string(kKeyMailslot));
  // With no game the slot stays as it is, open or not, and nothing is written.
  if (!watch_.GameRunning.load()) return;
  const auto bytes = KeyMask{value}.Serialize();
  const std::size_t written = key_slot_ ? key_slot_->Write(bytes) : 0;
  // A lost write (emulator gone, or not there yet) makes the next send open the mailslot anew.
  if (written == 0) key_slot_.reset();
}

}  // namespace input
