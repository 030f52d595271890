#pragma once
// A virtual card in a given mode, the engine state and the engine, with every port write
// recorded: the common fixture of the TV output tests.

#include <memory>
#include <string>

#include "platform/PortIo.h"
#include "platform/vga/DisplayModes.h"
#include "platform/vga/VirtualCard.h"
#include "tvout/TimingEngine.h"
#include "tvout/TvState.h"

namespace tvtest {

using platform::vga::DisplayMode;
using platform::vga::ScanKind;

struct Rig {
  explicit Rig(const std::string& chipset, const std::string& model = "",
               DisplayMode mode = DisplayMode{})
      : card(platform::vga::MakeVirtualCard(chipset, model)), rec(*card), engine(rec, s) {
    card->InitializeWinIo();
    if (!card->SetDisplayMode(mode)) throw std::invalid_argument("mode not supported");
  }

  void Standard(bool pal) {
    s.TvMode = 1;
    s.StandardCode = pal ? tvout::kStandardPal : tvout::kStandardNtsc;
    s.HorizontalTable = pal ? tvout::PalHorizontalTable : tvout::NtscHorizontalTable;
    s.VerticalTable = pal ? tvout::PalVerticalTable : tvout::NtscVerticalTable;
    s.FieldLines = pal ? tvout::kPalFieldLines : tvout::kNtscFieldLines;
  }
  void Chip(std::uint8_t chipset, std::uint16_t model) {
    s.Chipset = chipset;
    s.Model = model;
  }
  // Applies as the display-change handler would, with a fresh recording.
  void Apply() {
    rec.Clear();
    engine.ApplyTvTimings();
  }

  // The vertical values as the card's registers hold them.
  unsigned VDisplayEnd() const {
    return card->Cr(0x12) | Bit(card->Cr(0x07), 1) << 8 | Bit(card->Cr(0x07), 6) << 9;
  }
  unsigned VSyncStart() const {
    return card->Cr(0x10) | Bit(card->Cr(0x07), 2) << 8 | Bit(card->Cr(0x07), 7) << 9;
  }
  unsigned VBlankStart() const {
    return card->Cr(0x15) | Bit(card->Cr(0x07), 3) << 8 | Bit(card->Cr(0x09), 5) << 9;
  }
  unsigned VTotal() const {
    return card->Cr(0x06) | Bit(card->Cr(0x07), 0) << 8 | Bit(card->Cr(0x07), 5) << 9;
  }
  unsigned HBlankEnd() const { return (card->Cr(0x03) & 0x1F) | (card->Cr(0x05) & 0x80) >> 2; }
  static unsigned Bit(unsigned v, int b) { return (v >> b) & 1; }

  std::unique_ptr<platform::vga::VirtualCard> card;
  tvout::TvState s;
  platform::RecordingPorts rec;
  tvout::TimingEngine engine;
};

}  // namespace tvtest
