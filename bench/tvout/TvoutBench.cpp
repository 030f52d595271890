// How long the work behind one display change takes: ApplyTvTimings on a 640x480 desktop, and a
// full chipset detection, both on the virtual card (every register access is a port access).

#include <benchmark/benchmark.h>

#include "platform/vga/VirtualCard.h"
#include "tvout/Detection.h"
#include "tvout/TimingEngine.h"

namespace {

void BM_ApplyPal(benchmark::State& st, const char* chipset) {
  auto card = platform::vga::MakeVirtualCard(chipset, "");
  card->InitializeWinIo();
  tvout::TvState s;
  tvout::ChipsetDetector(*card, s).DetectChipset();
  s.TvMode = 1;
  s.StandardCode = tvout::kStandardPal;
  s.HorizontalTable = tvout::PalHorizontalTable;
  s.VerticalTable = tvout::PalVerticalTable;
  tvout::TimingEngine engine(*card, s);
  for (auto _ : st) {
    card->ReapplyDisplayMode();
    engine.ApplyTvTimings();
    benchmark::DoNotOptimize(s.VTotal);
  }
}
BENCHMARK_CAPTURE(BM_ApplyPal, s3, "s3");
BENCHMARK_CAPTURE(BM_ApplyPal, ati, "ati");

void BM_Detect(benchmark::State& st, const char* chipset) {
  auto card = platform::vga::MakeVirtualCard(chipset, "");
  card->InitializeWinIo();
  tvout::TvState s;
  tvout::ChipsetDetector d(*card, s);
  for (auto _ : st) {
    d.DetectChipset();
    benchmark::DoNotOptimize(s.Chipset);
  }
}
// Realtek is recognised last, after every other probe has run.
BENCHMARK_CAPTURE(BM_Detect, realtek, "realtek");
BENCHMARK_CAPTURE(BM_Detect, intel_pci, "intel");

}  // namespace

BENCHMARK_MAIN();
