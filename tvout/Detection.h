#pragma once
// Finding the video chipset: a scan of the PCI bus for the display controllers whose vendor
// the engine knows (Intel, SiS, ATI), then register probes for older chips in a fixed order,
// the first one that recognises its chip winning. Also the walk through further PCI display
// controllers (Next) and the search for a device of a given chipset (the ATI path's I/O base).
//
// Main thread only. Results go to Chipset, Model, AtiIoBase, PciMechanism and ScanIndex of the
// engine state; showing them is the window's job.

#include <cstdint>

#include "platform/PortIo.h"
#include "tvout/TvState.h"

namespace tvout {

class ChipsetDetector {
 public:
  ChipsetDetector(platform::PortIo& io, TvState& state) : io_(io), s_(state) {}

  // The Detect button's work: Chipset := 1, Model := 0, PCI scan from the top, then the register
  // probes when the scan found nothing. Keeps the sequencer index.
  void DetectChipset();
  // The Next button's work: the next recognised PCI display controller below ScanIndex.
  // Returns false when the scan has reached slot 0 (the button goes off; the scan restarts).
  bool DetectNext();
  // A PCI device of the current Chipset (and Model, when not 0); false when there is none, and
  // then AtiIoBase is 0. ScanIndex is kept.
  bool FindChipsetDevice();

  // PciMechanism := 2 when CF8h/CFAh hold bytes, 1 when CF8h holds a 32-bit address, else 0.
  void ProbePciMechanism();
  // At most one recognised device per call, walking down from ScanIndex - 1; true when found.
  bool ScanPciDisplays();
  // Sets Chipset/Model (and AtiIoBase) for a known VGA-class device in slot; false otherwise.
  bool IdentifyPciDisplay(unsigned slot, std::uint32_t ids);
  // The register probes in order; true when one recognised its chip.
  bool RunRegisterProbes();

  bool ProbeOak();
  bool ProbeTrident();
  bool ProbeCirrus();
  bool ProbeS3();
  bool ProbeUmc();
  bool ProbeWesternDigital();
  bool ProbeTseng();
  // Ends the probing either way: sets Realtek unless a scratch register answers.
  bool ProbeRealtek();

 private:
  std::uint32_t ConfigDword(unsigned slot, std::uint8_t reg);
  void RestartScan();

  platform::PortIo& io_;
  TvState& s_;
};

}  // namespace tvout
