// The keyboard-driven control panel. See VirtualPanel.h.

#include "input/VirtualPanel.h"

#include <chrono>

#include "input/InputCodes.h"
#include "input/PanelFrame.h"
#include "platform/Paths.h"

namespace input {

VirtualPanel::VirtualPanel()
    : VirtualPanel(platform::CurrentRoots().root / "dosdevices" / "com2") {}

VirtualPanel::VirtualPanel(const std::filesystem::path& link) {
  pty_.LinkAs(link);
  sender_ = std::thread([this] { SenderThread(); });
}

VirtualPanel::~VirtualPanel() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  sender_.join();
}

int VirtualPanel::PanelBitOfKey(int scanCode) {
  if (scanCode == kScanF2) return PanelBitOf(kcTest);
  if (scanCode == kScanF3) return PanelBitOf(kcTvMode);
  // Scan codes are single bytes; the codes above that (test, TV mode) are not keys.
  if (scanCode <= 0 || scanCode > 0xFF) return -1;
  return PanelBitOf(scanCode);
}

bool VirtualPanel::KeyEvent(int scanCode, bool down) {
  const int bit = PanelBitOfKey(scanCode);
  if (bit < 0) return false;
  const std::uint32_t b = 1u << bit;
  if (down) {
    held_.fetch_or(b);
  } else {
    held_.fetch_and(~b);
  }
  return true;
}

void VirtualPanel::SenderThread() {
  using namespace std::chrono;
  const auto period = duration_cast<steady_clock::duration>(seconds(1)) / kFramesPerSecond;
  auto due = steady_clock::now();
  std::uint32_t last_sent = kPanelReleased;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    lock.unlock();
    // Seven keys at once can make a data byte read as STX or ETX, which a real panel never
    // sends; the state before that combination is held instead.
    const std::uint32_t mask = PanelMask();
    if (Sendable(mask)) last_sent = mask;
    const auto frame = EncodeFrame(last_sent);
    // Nobody reading (reader paused or not started yet) fills the line; frames are then
    // dropped, as on a serial cable with no one listening.
    pty_.Write(frame, platform::Pty::Wait::No);
    lock.lock();
    due += period;
    if (due < steady_clock::now()) due = steady_clock::now();
    cv_.wait_until(lock, due, [this] { return stop_; });
  }
}

}  // namespace input
