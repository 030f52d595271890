/*
 * Implements the indexed-register helpers shared by every PortIo, the factory that turns a backend
 * name into a TvBackend, and RecordingPorts. RecordingPorts passes every read and write to the
 * wrapped PortIo unchanged. On each write, Note turns the port and value into a register name. It
 * uses the index last written to each VGA index port and the attribute controller's flip-flop,
 * which reads of input status 1 reset. The recorded list then tells which registers were written,
 * and in what order.
 */
#include "platform/PortIo.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/RealPorts.h"
#include "platform/vga/VirtualCard.h"

namespace platform {

// Port + 1 is the data port of the pair, such as 3D4h/3D5h for the CRTC; the index and the data go
// out as two separate accesses.
std::uint8_t PortIo::ReadIndexed(std::uint16_t port, std::uint8_t index) {
  Out8(port, index);
  return In8(port + 1);
}

void PortIo::WriteIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  Out8(port, index);
  Out8(port + 1, value);
}

void PortIo::ModifyIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t mask,
                           std::uint8_t value) {
  // A read-modify-write that keeps the bits outside mask: old A5h, mask 0Fh and value 03h give
  // (A5h & F0h) | 03h = A3h.
  const std::uint8_t old = ReadIndexed(port, index);
  WriteIndexed(port, index, static_cast<std::uint8_t>((old & ~mask) | (value & mask)));
}

// Clears the mask bits and checks that they read back as 0, then sets them and checks that they
// read back as 1, so a register that cannot hold the bits fails one of the two checks.
bool PortIo::TestIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t mask) {
  const std::uint8_t old = ReadIndexed(port, index);
  WriteIndexed(port, index, static_cast<std::uint8_t>(old & ~mask));
  const bool clears = (ReadIndexed(port, index) & mask) == 0;
  WriteIndexed(port, index, static_cast<std::uint8_t>(old | mask));
  const bool sets = (ReadIndexed(port, index) & mask) == mask;
  // Restores the original value whether or not either check passed.
  WriteIndexed(port, index, old);
  return clears && sets;
}

bool PortIo::TestPort(std::uint16_t port, std::uint8_t mask) {
  const std::uint8_t old = In8(port);
  Out8(port, static_cast<std::uint8_t>(old & ~mask));
  const bool clears = (In8(port) & mask) == 0;
  Out8(port, static_cast<std::uint8_t>(old | mask));
  const bool sets = (In8(port) & mask) == mask;
  Out8(port, old);
  return clears && sets;
}

std::unique_ptr<TvBackend> OpenTvBackend(const std::string& name) {
  if (name == "ports") return std::make_unique<RealPorts>();
  const std::string prefix = "virtual:";
  // rfind(prefix, 0) == 0 is a starts-with test: "virtual:s3:trio" gives chipset "s3" and model
  // "trio", while "virtual:s3" gives an empty model.
  if (name.rfind(prefix, 0) == 0) {
    const std::string rest = name.substr(prefix.size());
    const auto colon = rest.find(':');
    const std::string chipset = rest.substr(0, colon);
    const std::string model = colon == std::string::npos ? "" : rest.substr(colon + 1);
    return vga::MakeVirtualCard(chipset, model);  // throws std::invalid_argument
  }
  throw std::invalid_argument("unknown TV backend \"" + name +
                              "\" (use virtual:<chipset>[:<model>] or ports)");
}

// --- RecordingPorts --------------------------------------------------------------------------

namespace {

// A digits value of 0 means no padding, so port 3BFh gives "P3BF"; 2 pads index 1 to "SR01".
std::string Hex(const char* prefix, unsigned value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*X", prefix, digits, value);
  return buf;
}

}  // namespace

std::uint8_t RecordingPorts::In8(std::uint16_t port) {
  // Reading input status 1 puts the attribute controller back to expecting an index.
  if (port == 0x3DA || port == 0x3BA) attr_data_next_ = false;
  return inner_.In8(port);
}

std::uint16_t RecordingPorts::In16(std::uint16_t port) {
  if (port == 0x3DA || port == 0x3BA) attr_data_next_ = false;
  return inner_.In16(port);
}

// Unlike In8 and In16, a 32-bit read leaves the attribute flip-flop as it is.
std::uint32_t RecordingPorts::In32(std::uint16_t port) {
  return inner_.In32(port);
}

// The write is recorded before it is passed on, so the list holds it even if the inner layer drops
// it.
void RecordingPorts::Out8(std::uint16_t port, std::uint8_t value) {
  Note(port, value, 8);
  inner_.Out8(port, value);
}

void RecordingPorts::Out16(std::uint16_t port, std::uint16_t value) {
  Note(port, value, 16);
  inner_.Out16(port, value);
}

void RecordingPorts::Out32(std::uint16_t port, std::uint32_t value) {
  Note(port, value, 32);
  inner_.Out32(port, value);
}

void RecordingPorts::Note(std::uint16_t port, std::uint32_t value, int width) {
  // The ATI block is checked before the VGA ports: with base 4000h, port 4008h gives "ATI+08". An
  // ati_base_ of 0 turns the check off.
  if (ati_base_ != 0 && port >= ati_base_ && port < ati_base_ + 0x100) {
    writes_.push_back({Hex("ATI+", port - ati_base_, 2), value});
    return;
  }
  const auto lo = static_cast<std::uint8_t>(value & 0xFF);
  const auto hi = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  // A write to an index port always updates the remembered index, and only a 16-bit write also
  // records data under it: Out16(3D4h, 2011h) records CR11 = 20h, while an 8-bit index write
  // records nothing.
  auto indexed = [&](std::uint8_t& index, const char* prefix) {
    index = lo;
    if (width == 16) writes_.push_back({Hex(prefix, index, 2), hi});
  };
  switch (port) {
    case 0x3C4:
      indexed(seq_index_, "SR");
      return;
    case 0x3C5:
      writes_.push_back({Hex("SR", seq_index_, 2), lo});
      return;
    case 0x3D4:
    // The colour (3Dxh) and mono (3Bxh) CRTC addresses share one remembered index.
    case 0x3B4:
      indexed(crtc_index_, "CR");
      return;
    case 0x3D5:
    case 0x3B5:
      writes_.push_back({Hex("CR", crtc_index_, 2), lo});
      return;
    case 0x3CE:
      indexed(gc_index_, "GR");
      return;
    case 0x3CF:
      writes_.push_back({Hex("GR", gc_index_, 2), lo});
      return;
    case 0x3DE:
      indexed(oak_index_, "OAK");
      return;
    case 0x3DF:
      writes_.push_back({Hex("OAK", oak_index_, 2), lo});
      return;
    case 0x3C2:
      writes_.push_back({"MISC", lo});
      return;
    case 0x3C0:
      // Writes alternate between index and data: index 30h followed by data 05h records AR10 =
      // 05h, because only the low five bits select the register.
      if (attr_data_next_) {
        writes_.push_back({Hex("AR", attr_index_ & 0x1F, 2), lo});
      } else {
        attr_index_ = lo;
      }
      attr_data_next_ = !attr_data_next_;
      return;
    default:
      break;
  }
  // PCI configuration addressing is bookkeeping, not a register of the card.
  if (port >= 0xCF8 && port <= 0xCFF) return;
  // Any other port is recorded by number with the full value written.
  writes_.push_back({Hex("P", port, 0), value});
}

// The linear search keeps first-write order, and each distinct name appears once.
std::vector<std::string> RecordingPorts::WrittenRegisters() const {
  std::vector<std::string> names;
  for (const auto& w : writes_) {
    if (std::find(names.begin(), names.end(), w.reg) == names.end()) names.push_back(w.reg);
  }
  return names;
}

bool RecordingPorts::Wrote(const std::string& reg) const {
  return std::any_of(writes_.begin(), writes_.end(), [&](const Write& w) { return w.reg == reg; });
}

}  // namespace platform
