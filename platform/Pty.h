#pragma once
// A pseudo-terminal pair standing in for a serial cable: whatever is written to the master comes
// out of the slave, which the control-panel reader opens as its serial port (through a link at
// the place where the port is looked for, e.g. $LUDRIX_ROOT/dosdevices/com2).
//
// The slave is put in raw mode at once and kept open by this object, so bytes written before the
// reader opens the port wait unchanged in the line's buffer and writes never fail for want of a
// reader.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform {

class Pty final {
 public:
  // Opens the pair. Throws std::runtime_error on failure.
  Pty();
  // Closes both sides and removes the link made by LinkAs.
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // The slave device, e.g. "/dev/pts/3".
  const std::string& SlaveName() const { return slave_name_; }
  // Makes link a symbolic link to the slave, creating its folder. A link already there (the
  // cabinet's real port) is put back when this object goes; anything else there is not
  // replaced. Throws std::runtime_error naming the link on failure.
  void LinkAs(const std::filesystem::path& link);

  enum class Wait { Yes, No };
  // Writes to the master. Wait::Yes writes everything, waiting while the line's buffer is full;
  // Wait::No writes what fits now. Returns the bytes written (0 once the master is closed).
  std::size_t Write(std::span<const std::uint8_t> bytes, Wait wait = Wait::Yes);
  // Reads what the slave side wrote, without waiting.
  std::size_t Read(std::span<std::uint8_t> buffer);

  // Bytes written to the master that no one has read from the slave yet.
  int BytesPending() const;

  // Closes the master, as if the cable were pulled: the slave's users see a hang-up.
  void CloseMaster();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  std::filesystem::path link_;
  std::filesystem::path previous_target_;  // of the link replaced by LinkAs, if any
};

}  // namespace platform
