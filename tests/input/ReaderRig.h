#pragma once
// The reader on a real line: a pseudo-terminal linked as COM2 under a temporary cabinet root, the
// termios port, real mailslot sockets under a temporary runtime folder, and a poster that
// records what the reader posts. The port is wrapped only to count the bytes the reader has
// taken, so a test knows when everything it wrote has been decoded.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "emulink/WatchFlags.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "input/ThrKeyb.h"
#include "platform/Mailslot.h"
#include "platform/Message.h"
#include "platform/Paths.h"
#include "platform/Pty.h"
#include "platform/SerialPort.h"
#include "tests/common/TempDir.h"

namespace input::testing {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Waits for cond, checking every millisecond; false on time-out.
template <typename F>
bool WaitUntil(F cond, std::chrono::milliseconds timeout = 5s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class TempRoots final {
 public:
  TempRoots() {
    std::filesystem::create_directories(root());
    platform::SetRoots({root(), base() / "run"});
  }
  std::filesystem::path root() const { return base() / "root"; }
  std::filesystem::path com2() const { return root() / "dosdevices" / "com2"; }
  const std::filesystem::path& base() const { return dir_.path(); }

 private:
  ::test::TempDir dir_;
};

// Posted messages, in order.
struct Posted {
  platform::Hwnd hwnd;
  std::uint32_t msg;
  std::uint32_t wParam;
  std::int32_t lParam;
  friend bool operator==(const Posted&, const Posted&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Posted& p) {
  const char* name = p.msg == WM_INPUTEVENT ? "WM_INPUTEVENT"
                     : p.msg == WM_GAMEKEY  ? "WM_GAMEKEY"
                                            : "?";
  return os << name << "(" << p.wParam << ", " << p.lParam << ")@" << p.hwnd;
}

class RecordingPoster final : public platform::MessagePoster {
 public:
  bool PostMessage(platform::Hwnd hwnd, std::uint32_t msg, std::uint32_t wParam,
                   std::int32_t lParam) override {
    std::lock_guard lock(mutex_);
    posted_.push_back({hwnd, msg, wParam, lParam});
    return true;
  }
  std::vector<Posted> Take() {
    std::lock_guard lock(mutex_);
    auto out = std::move(posted_);
    posted_.clear();
    return out;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return posted_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<Posted> posted_;
};

// The termios port, counting what the reader has read.
class CountingPort final : public platform::SerialPort {
 public:
  CountingPort(std::filesystem::path root, std::atomic<std::size_t>& taken)
      : inner_(std::move(root)), taken_(taken) {}
  void SetReceiveHandler(ReceiveHandler h) override { inner_.SetReceiveHandler(std::move(h)); }
  void SetErrorHandler(ErrorHandler h) override { inner_.SetErrorHandler(std::move(h)); }
  void Open(const std::string& name) override { inner_.Open(name); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  int BytesWaiting() override { return inner_.BytesWaiting(); }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    const std::size_t n = inner_.Read(buffer);
    taken_ += n;
    return n;
  }
  void Write(std::span<const std::uint8_t> bytes) override { inner_.Write(bytes); }
  void RequestNotify() override { inner_.RequestNotify(); }

 private:
  platform::TermiosSerialPort inner_;
  std::atomic<std::size_t>& taken_;
};

class CountingFactory final : public platform::SerialPortFactory {
 public:
  explicit CountingFactory(std::filesystem::path root) : root_(std::move(root)) {}
  std::unique_ptr<platform::SerialPort> Create() override {
    return std::make_unique<CountingPort>(root_, taken);
  }
  std::atomic<std::size_t> taken{0};

 private:
  std::filesystem::path root_;
};

inline Bytes Frame(std::uint32_t panelMask) {
  const auto f = EncodeFrame(panelMask);
  return Bytes(f.begin(), f.end());
}

inline Bytes Repeat(const Bytes& b, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), b.begin(), b.end());
  return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

constexpr platform::Hwnd kMainWindow = 7;

class ReaderRig {
 public:
  ReaderRig() : ports_(roots_.root()) {
    pty_.LinkAs(roots_.com2());
    reader_ = std::make_unique<TThrKeyb>(ports_, mailslots_, poster_, watch_);
    reader_->TargetWindow = kMainWindow;
    reader_->OnError = [this](const std::string& m) {
      std::lock_guard lock(errors_mutex_);
      errors_.push_back(m);
    };
  }
  ~ReaderRig() {
    reader_->Terminate();
    reader_->Join();
  }

  TThrKeyb& reader() { return *reader_; }
  emulink::WatchFlags& watch() { return watch_; }
  platform::Pty& pty() { return pty_; }
  RecordingPoster& poster() { return poster_; }
  const TempRoots& roots() const { return roots_; }

  void Start() { reader_->Start(); }

  // Writes bytes to the panel's end of the line.
  void Send(const Bytes& bytes) {
    ASSERT_EQ(pty_.Write(bytes), bytes.size());
    written_ += bytes.size();
  }

  // Waits until the reader has taken and decoded everything written so far.
  void Settle() {
    ASSERT_TRUE(WaitUntil([this] { return ports_.taken.load() >= written_; }))
        << "reader took " << ports_.taken.load() << " of " << written_ << " bytes";
    // The bytes are read inside a batch; Pause returns once that batch has been decoded.
    reader_->Pause();
    reader_->Resume();
  }

  std::size_t Taken() const { return ports_.taken.load(); }

  std::vector<std::string> Errors() {
    std::lock_guard lock(errors_mutex_);
    return errors_;
  }

 private:
  TempRoots roots_;
  platform::Pty pty_;
  CountingFactory ports_;
  platform::RuntimeMailslots mailslots_;
  RecordingPoster poster_;
  emulink::WatchFlags watch_;
  std::unique_ptr<TThrKeyb> reader_;
  std::size_t written_ = 0;
  std::mutex errors_mutex_;
  std::vector<std::string> errors_;
};

// Every key mask waiting on a receiver, oldest first.
inline std::vector<std::uint32_t> DrainKeyMasks(platform::MailslotReceiver& slot) {
  std::vector<std::uint32_t> out;
  while (auto m = slot.Receive(0)) {
    const auto k = KeyMask::Parse(*m);
    EXPECT_TRUE(k.has_value()) << "key mask of " << m->size() << " bytes";
    if (k) out.push_back(k->value);
  }
  return out;
}

}  // namespace input::testing
