// Cost of the preview on the main thread: one tick of the attract video (step 5 frames, or
// rewind and step at the loop point) at the two preview sizes, opening a preview on a new
// highlight, and making one preview file with the generator.
//
//   media_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/MediaPlayer.h"
#include "tools/mkpreview/Preview.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path dir = [] {
    char pattern[] = "/tmp/ludrix-media-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

// A 3 s preview of the given size, made once per size.
std::string Preview(int width, int height) {
  static std::map<std::pair<int, int>, std::string> made;
  auto& path = made[{width, height}];
  if (path.empty()) {
    mkpreview::PreviewOptions o;
    o.out = Folder() / ("p" + std::to_string(width) + "x" + std::to_string(height) + ".avi");
    o.width = width;
    o.height = height;
    o.title = "Benchmark Blaster";
    mkpreview::WritePreview(o);
    path = o.out.string();
  }
  return path;
}

void BM_PreviewTick(benchmark::State& state) {
  auto player = platform::CreateFfmpegMediaPlayer();
  player->SetFileName(Preview(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  player->Open();
  for (auto _ : state) {
    if (player->PositionFrames() + 6 > player->LengthFrames()) player->Rewind();
    player->Step(5);
    benchmark::DoNotOptimize(player->CurrentFrame().rgba.data());
  }
}
BENCHMARK(BM_PreviewTick)->Args({320, 240})->Args({400, 300})->Unit(benchmark::kMicrosecond);

void BM_PreviewOpen(benchmark::State& state) {
  auto player = platform::CreateFfmpegMediaPlayer();
  player->SetFileName(Preview(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  for (auto _ : state) {
    player->Open();
    benchmark::DoNotOptimize(player->LengthFrames());
  }
}
BENCHMARK(BM_PreviewOpen)->Args({320, 240})->Args({400, 300})->Unit(benchmark::kMicrosecond);

void BM_MakePreview(benchmark::State& state) {
  mkpreview::PreviewOptions o;
  o.out = Folder() / "made.avi";
  o.width = 320;
  o.height = 240;
  o.seconds = 3;
  o.title = "Benchmark Blaster";
  for (auto _ : state) mkpreview::WritePreview(o);
}
BENCHMARK(BM_MakePreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
