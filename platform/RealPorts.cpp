/*
 * Gives RealPorts direct access to the card. InitializeWinIo raises the I/O privilege level and
 * opens /dev/mem, and each port call checks open_ first. Before that succeeds, or after
 * ShutdownWinIo, reads return all ones and writes are dropped. Builds for other processors keep
 * only these fallbacks. Scan rates are read from the registers by the shared standard VGA routine
 * through this same object.
 */
#include "platform/RealPorts.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define LUDRIX_HAVE_PORT_IO 1
#endif

#include "platform/vga/ScanRates.h"

namespace platform {

RealPorts::~RealPorts() {
  // Gives back iopl and /dev/mem if they are still held, and does nothing when InitializeWinIo
  // never succeeded.
  ShutdownWinIo();
}

bool RealPorts::InitializeWinIo() {
  if (open_) return true;
  error_.clear();
#ifdef LUDRIX_HAVE_PORT_IO
  // iopl rather than ioperm: the PCI mechanism 2 window (C000h..CFFFh) and an ATI register
  // block lie above the 3FFh that ioperm can open.
  if (iopl(3) != 0) {
    error_ = std::string("iopl: ") + std::strerror(errno);
    return false;
  }
  mem_fd_ = ::open("/dev/mem", O_RDONLY | O_CLOEXEC);
  if (mem_fd_ < 0) {
    error_ = std::string("/dev/mem: ") + std::strerror(errno);
    // Undoes the iopl just granted, so a failed start holds no privilege and open_ stays false.
    iopl(0);
    return false;
  }
  open_ = true;
  return true;
#else
  error_ = "port I/O needs an x86 processor";
  return false;
#endif
}

void RealPorts::ShutdownWinIo() {
  if (!open_) return;
  open_ = false;
  if (mem_fd_ >= 0) ::close(mem_fd_);
  mem_fd_ = -1;
#ifdef LUDRIX_HAVE_PORT_IO
  iopl(0);
#endif
}

std::uint8_t RealPorts::In8(std::uint16_t port) {
#ifdef LUDRIX_HAVE_PORT_IO
  if (open_) return inb(port);
#endif
  (void)port;
  // All ones while port access is not open.
  return 0xFF;
}

std::uint16_t RealPorts::In16(std::uint16_t port) {
#ifdef LUDRIX_HAVE_PORT_IO
  if (open_) return inw(port);
#endif
  (void)port;
  return 0xFFFF;
}

std::uint32_t RealPorts::In32(std::uint16_t port) {
#ifdef LUDRIX_HAVE_PORT_IO
  if (open_) return inl(port);
#endif
  (void)port;
  return 0xFFFFFFFFu;
}

void RealPorts::Out8(std::uint16_t port, std::uint8_t value) {
#ifdef LUDRIX_HAVE_PORT_IO
  if (open_) outb(value, port);
#endif
  (void)port, (void)value;
}

void RealPorts::Out16(std::uint16_t port, std::uint16_t value) {
#ifdef LUDRIX_HAVE_PORT_IO
  if (open_) outw(value, port);
#endif
  (void)port, (void)value;
}

void RealPorts::Out32(std::uint16_t port, std::uint32_t value) {
#ifdef LUDRIX_HAVE_PORT_IO
  if (open_) outl(value, port);
#endif
  (void)port, (void)value;
}

bool RealPorts::GetPhysLong(std::uint32_t address, std::uint32_t* value) {
  if (!open_ || mem_fd_ < 0) return false;
  std::uint32_t v = 0;
  // The file offset is the physical address, and a short read or an error leaves *value untouched.
  if (::pread(mem_fd_, &v, sizeof v, static_cast<off_t>(address)) != sizeof v) return false;
  *value = v;
  return true;
}

std::optional<ScanRates> RealPorts::MeasureScanRates() {
  if (!open_) return std::nullopt;
  // Requires open port access, because the routine reads the card's registers through this object.
  return vga::MeasureStandardVga(*this);
}

}  // namespace platform
