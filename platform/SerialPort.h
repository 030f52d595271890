#pragma once
// The serial line of the control panel. A port is opened by its Windows name ("COM2", found as
// $LUDRIX_ROOT/dosdevices/com2, a link to the tty) or by a device path, with the line settings
// the panel needs: 19200 bit/s, 8 data bits, no parity bit, 1 stop bit, parity check on, DTR on,
// RTS off, no flow control, reads that return at once with what is waiting.
//
// Received bytes are announced on a thread of the port, never on the caller's thread: the
// receive handler runs there with the number of bytes waiting, and reads them itself. Errors
// met on that thread (the device vanished, a read failed, the handler threw) end the thread and
// go to the error handler with the text the operator sees.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>

namespace platform {

// A failure of the port, with the text shown to the operator ("Unable to open com port: 2").
class SerialError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SerialPort {
 public:
  using ReceiveHandler = std::function<void(int bytesWaiting)>;
  using ErrorHandler = std::function<void(const std::string& message)>;

  virtual ~SerialPort() = default;

  // Both set before Open; they run on the port's event thread.
  virtual void SetReceiveHandler(ReceiveHandler handler) = 0;
  virtual void SetErrorHandler(ErrorHandler handler) = 0;

  // Opens the port and applies the settings. Throws SerialError "Unable to open com port: <code>"
  // or "Unable to set com state: <code>". Blocks only for the open itself.
  virtual void Open(const std::string& name) = 0;
  // Stops the event thread (waiting for a running handler to return) and closes the device. Safe
  // to call twice. Must not be called from the receive handler.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Bytes in the receive buffer. Throws SerialError "Unable to read com status: <code>".
  virtual int BytesWaiting() = 0;
  // Reads up to buffer.size() bytes, waiting for the read to complete, and returns the count
  // (fewer only when fewer were waiting). Throws SerialError "Operation failed: <code>" or
  // "Operation aborted: <code>".
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
  // Writes all bytes, waiting until they are handed to the device. Throws SerialError
  // "Operation failed: <code>".
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;

  // Any thread: makes the event thread run the receive handler once more with what is waiting
  // now. Bytes a handler left unread are otherwise announced again only when more arrive.
  virtual void RequestNotify() = 0;
};

// Creates ports; the reader is handed one so tests can give it another kind of port.
class SerialPortFactory {
 public:
  virtual ~SerialPortFactory() = default;
  virtual std::unique_ptr<SerialPort> Create() = 0;
};

// The device behind a port name: "COMn" (any case) is <root>/dosdevices/comn when that exists,
// else /dev/ttyS<n-1>; any other name is taken as a path.
std::filesystem::path ResolveSerialDevice(const std::filesystem::path& root,
                                          const std::string& name);

// The termios implementation. The event thread polls the device and a wake-up pipe.
class TermiosSerialPort final : public SerialPort {
 public:
  explicit TermiosSerialPort(std::filesystem::path root);
  ~TermiosSerialPort() override;
  TermiosSerialPort(const TermiosSerialPort&) = delete;
  TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

  void SetReceiveHandler(ReceiveHandler handler) override { on_receive_ = std::move(handler); }
  void SetErrorHandler(ErrorHandler handler) override { on_error_ = std::move(handler); }
  void Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  int BytesWaiting() override;
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void RequestNotify() override;

 private:
  void EventThread();
  void Wake(char why);
  void ReportError(const std::string& message);

  std::filesystem::path root_;
  ReceiveHandler on_receive_;
  ErrorHandler on_error_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<std::uint64_t> read_total_{0};  // bytes taken by Read, to see a handler's progress
};

// Ports of the cabinet root given (LUDRIX_ROOT).
class TermiosPortFactory final : public SerialPortFactory {
 public:
  explicit TermiosPortFactory(std::filesystem::path root) : root_(std::move(root)) {}
  std::unique_ptr<SerialPort> Create() override {
    return std::make_unique<TermiosSerialPort>(root_);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace platform
