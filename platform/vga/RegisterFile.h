#pragma once
// One bank of indexed registers of the virtual card (sequencer, CRTC, graphics controller,
// attribute controller, a chip's own extension bank). Each register either exists, with a set of
// bits a program can change, or does not exist and reads as FFh like an undecoded bus.

#include <array>
#include <cstdint>

namespace platform::vga {

class RegisterFile {
 public:
  // Makes index exist with a value and the bits a write may change.
  void Define(std::uint8_t index, std::uint8_t value, std::uint8_t writable = 0xFF) {
    regs_[index] = {value, writable, true};
  }
  void Remove(std::uint8_t index) { regs_[index] = {}; }
  bool Present(std::uint8_t index) const { return regs_[index].present; }
  void SetWritable(std::uint8_t index, std::uint8_t writable) { regs_[index].writable = writable; }

  // What a program reads: FFh for a register that does not exist.
  std::uint8_t Read(std::uint8_t index) const {
    return regs_[index].present ? regs_[index].value : 0xFF;
  }
  // What a program's write does: only the writable bits of an existing register change.
  void Write(std::uint8_t index, std::uint8_t value) {
    Reg& r = regs_[index];
    if (!r.present) return;
    r.value = static_cast<std::uint8_t>((r.value & ~r.writable) | (value & r.writable));
  }

  // Raw access for the card's own logic (the display driver, chip behaviour) and for tests.
  std::uint8_t Get(std::uint8_t index) const { return regs_[index].value; }
  void Set(std::uint8_t index, std::uint8_t value) { regs_[index].value = value; }

 private:
  struct Reg {
    std::uint8_t value = 0;
    std::uint8_t writable = 0;
    bool present = false;
  };
  std::array<Reg, 256> regs_{};
};

}  // namespace platform::vga
