#pragma once
// The control-panel reader. Its own thread only opens the serial port "COM2" and then waits for
// the end; the port's event thread runs the receive handler, which assembles the panel's frames,
// turns each pressed input into input messages for the main form and, while a game is played,
// forwards changes of the panel state to the emulator as a key mask on the MAMEKEY mailslot.
//
// The main form steers the reader through the public atomic fields below, with no locks: each is
// one word read and written whole, and the last write wins. Only Pause and Resume coordinate,
// because the main form writes key masks of its own and the reader must not interleave with
// them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "emulink/WatchFlags.h"
#include "input/PanelFrame.h"
#include "platform/Mailslot.h"
#include "platform/Message.h"
#include "platform/SerialPort.h"

namespace input {

class TThrKeyb final {
 public:
  // The port the reader opens.
  static constexpr const char* kPortName = "COM2";

  // Created suspended: nothing runs until Start. The references must outlive the reader.
  TThrKeyb(platform::SerialPortFactory& ports, platform::MailslotOpener& mailslots,
           platform::MessagePoster& poster, const emulink::WatchFlags& watch);
  // Asks the thread to end and waits for it (the port is closed by then).
  ~TThrKeyb();
  TThrKeyb(const TThrKeyb&) = delete;
  TThrKeyb& operator=(const TThrKeyb&) = delete;

  // Receives every message. Set before Start.
  std::atomic<platform::Hwnd> TargetWindow{platform::kNoWindow};
  // Input idle counters: the main form counts them up, the reader zeroes both on every
  // ordinary key report.
  std::atomic<std::int32_t> IdleTicks{0};
  std::atomic<std::int32_t> GameIdleTicks{0};
  // 1: the next pressed input other than a start, a coin or the test button is reported as
  // kcEscape. Consumed by the first pressed input met, exempt or not.
  std::atomic<std::int32_t> EscapeNext{0};
  // Panel state is forwarded to the emulator only while this is above 1.
  std::atomic<std::int32_t> ForwardStage{0};
  // The watched bits of the last frame examined for forwarding; 0 makes the next frame count
  // as changed, so its mask is sent again.
  std::atomic<std::uint32_t> LastMask{0};

  // Where port failures go, with the text the operator sees ("Unable to open com port: 2"). Runs
  // on the reader's thread (open) or the port's event thread (reads); after it the reader
  // receives nothing more. Set before Start; the program wires it to its fatal error report.
  std::function<void(const std::string& message)> OnError;

  // Main thread. Start resumes the suspended thread (once). Terminate asks it to close the port
  // and end, without waiting; Join waits for that.
  void Start();
  void Terminate();
  void Join();

  // Main thread, around the main form's own key-mask writes. Pause returns once any batch of
  // received bytes being decoded has finished; from then on nothing is decoded or written and
  // arriving bytes stay in the port. Resume has the waiting bytes decoded at once, in order, on
  // the port's event thread; it does not wait for that.
  void Pause();
  void Resume();

  // Runs received bytes through frame assembly and decoding: the receive handler's work on
  // one batch. Event thread only (or a test or benchmark that has no port).
  void ProcessReceived(std::span<const std::uint8_t> bytes);

 private:
  void ThreadBody();
  void OnReceive(platform::SerialPort& port, int bytesWaiting);
  void DecodeFrame(std::uint32_t mask);
  void Post(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam);
  void SendKeyMask(std::uint32_t value);

  platform::SerialPortFactory& ports_;
  platform::MailslotOpener& mailslots_;
  platform::MessagePoster& poster_;
  const emulink::WatchFlags& watch_;

  // Reader thread and its stop request.
  std::thread thread_;
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool terminated_ = false;

  // The open port; guarded so Resume can reach it while the reader thread opens or closes it.
  std::mutex port_mutex_;
  std::unique_ptr<platform::SerialPort> port_;

  // Held for each batch of received bytes; Pause takes it to wait for the batch in progress.
  std::mutex batch_mutex_;
  bool paused_ = false;

  // Event thread only.
  FrameAssembler frame_;
  bool coin1_latch_ = false;
  bool coin2_latch_ = false;
  std::unique_ptr<platform::MailslotSink> key_slot_;  // KeySlot; null while invalid
  std::vector<std::uint8_t> read_buffer_;
};

}  // namespace input
