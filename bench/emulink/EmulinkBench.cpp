// The screen watch's compare pass on the real "SHM" (it must fit its 20 ms period with room to
// spare), and the records' serialisation on the emulator channels.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "emulink/EmulatorChannels.h"
#include "emulink/Patches.h"
#include "emulink/RegionControls.h"
#include "emulink/ThrComp.h"
#include "platform/Paths.h"

namespace {

using namespace emulink;

// A temporary runtime folder for the benchmark's own "SHM".
struct Runtime {
  Runtime() {
    std::string tmpl = "/tmp/lxb-XXXXXX";
    base = ::mkdtemp(tmpl.data());
    platform::SetRoots({base / "root", base / "run"});
  }
  ~Runtime() {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  std::filesystem::path base;
};

class NoPoster final : public platform::MessagePoster {
 public:
  bool PostMessage(platform::Hwnd, std::uint32_t, std::uint32_t, std::int32_t) override {
    return true;
  }
};

// matching: every region matches (the comparison reads all 81 pixel pairs) or none does at
// the first pair.
void BM_ComparePass(benchmark::State& state) {
  const bool matching = state.range(0) != 0;
  Runtime runtime;
  WatchFlags watch;
  RegionControls regions;
  NoPoster poster;
  TThrComp watcher{watch, regions, poster, 1, nullptr};
  auto emulator = CreatePatchMemory();
  watcher.SetBlock(CreatePatchMemory());

  platform::Bitmap picture(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) picture.Set(x, y, platform::Rgb(x * 20, y * 20, 99));
  PatchBlock block;
  block.Header = PatchHeader();
  for (int k = 1; k <= kRegions; ++k) {
    block.PatchOf(k) = MakePatch(block.Header, picture, 0, 0);
    platform::Bitmap ref(20, 20, matching ? platform::kBlack : platform::kWhite);
    ref.CopyFrom(picture, 0, 0, 0, 0, matching ? 10 : 0, 10);
    regions.Reference(k).Assign(ref);
  }
  emulator->Write(0, block.Serialize());
  for (auto _ : state) {
    for (int k = 1; k <= kRegions; ++k) watch.Match(k) = false;
    benchmark::DoNotOptimize(watcher.ComparePass());
    regions.UpdatePending = false;
  }
}
BENCHMARK(BM_ComparePass)->Arg(0)->Arg(1);

void BM_CaptureRecordRoundTrip(benchmark::State& state) {
  CaptureRecord r;
  for (int k = 1; k <= kRegions; ++k) r.Rect(k) = {k * 10, k * 20, k * 10 + 10, k * 20 + 10};
  for (auto _ : state) {
    const auto bytes = r.Serialize();
    benchmark::DoNotOptimize(CaptureRecord::Parse(bytes));
  }
}
BENCHMARK(BM_CaptureRecordRoundTrip);

}  // namespace

BENCHMARK_MAIN();
