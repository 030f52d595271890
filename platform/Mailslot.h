#pragma once
// Mailslots: one-way message channels owned by the receiving program (the emulator). A mailslot
// "NAME" is the Unix datagram socket $LUDRIX_RUNTIME/mailslots/NAME, bound by its owner. A writer
// opens an existing mailslot only (connects to the socket) and each write is one whole datagram.
// Writes never wait: a mailslot that is gone or full loses the message, reported as 0 bytes
// written, which is how the cabinet's writers tell that they should open it again.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// An open mailslot for writing.
class MailslotSink {
 public:
  virtual ~MailslotSink() = default;
  // Sends bytes as one message; returns bytes.size(), or 0 when nothing was written. Never blocks.
  virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;
};

// Opens mailslots by name; nullptr when the mailslot does not exist (its owner is not running).
class MailslotOpener {
 public:
  virtual ~MailslotOpener() = default;
  virtual std::unique_ptr<MailslotSink> OpenExisting(const std::string& name) = 0;
};

// The socket path of mailslot NAME under the runtime folder.
std::filesystem::path MailslotPath(const std::string& name);

// A connected writer socket. RAII: closes on destruction.
class MailslotWriter final : public MailslotSink {
 public:
  // Connects to the socket at path; IsOpen() tells whether it exists and has an owner.
  explicit MailslotWriter(const std::filesystem::path& path);
  ~MailslotWriter() override;
  MailslotWriter(const MailslotWriter&) = delete;
  MailslotWriter& operator=(const MailslotWriter&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // errno of a failed open, 0 when open.
  int OpenError() const { return open_error_; }
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  int fd_ = -1;
  int open_error_ = 0;
};

// Mailslots of the runtime folder (platform::CurrentRoots()). A path too long for a socket
// address throws std::runtime_error naming it.
class RuntimeMailslots final : public MailslotOpener {
 public:
  std::unique_ptr<MailslotSink> OpenExisting(const std::string& name) override;
};

// The owner's side: binds the mailslot (replacing a stale socket left by a crashed owner) and
// receives messages. RAII: the socket is closed and removed on destruction.
class MailslotReceiver final {
 public:
  // Binds $LUDRIX_RUNTIME/mailslots/NAME. Throws std::runtime_error naming the path on failure.
  explicit MailslotReceiver(const std::string& name);
  // Binds the given socket path.
  explicit MailslotReceiver(const std::filesystem::path& path);
  ~MailslotReceiver();
  MailslotReceiver(const MailslotReceiver&) = delete;
  MailslotReceiver& operator=(const MailslotReceiver&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Waits up to timeoutMs (negative: without limit, 0: only what is queued) for one message and
  // returns it whole (up to 64 KiB); nullopt on time-out. Any one thread.
  std::optional<std::vector<std::uint8_t>> Receive(int timeoutMs);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace platform
