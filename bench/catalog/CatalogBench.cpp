// Speed of the catalogue on a real SQLite file in the temporary folder:
// - importing 10,000 CSV rows in one transaction (what ludrix-catalog import does), and
// - the main menu's page walk: select the page's index, skip to the page, read ten captions,
//   for all five pages, plus putting the view on a button's row.
// Run: catalog_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "frontend/catalogue/GameCatalogue.h"
#include "platform/CatalogTable.h"
#include "tools/ludrix-catalog/CatalogCsv.h"

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ludrix-bench-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// rows games; every inUseEvery-th one in use.
std::string CsvText(int rows, int inUseEvery) {
  std::string text = "NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer\r\n";
  for (int i = 0; i < rows; ++i) {
    text += "g" + std::to_string(i) + ",Game " + std::to_string((i * 7919) % 100000) + "," +
            (i % inUseEvery == 0 ? "GR1" : "GR2") + "," + std::to_string((i * 31) % 1000) + "," +
            std::to_string(i % 50) + "," + std::to_string(1 + i % 2) + "\r\n";
  }
  return text;
}

void BM_Import10000Rows(benchmark::State& state) {
  const std::string text = CsvText(10000, 4);
  TempFolder dir;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto file = dir.path() / ("c" + std::to_string(run++) + ".dat");
    platform::CatalogTable::Create(file);
    platform::CatalogTable table(file);
    table.Open();
    state.ResumeTiming();
    catalogtool::ImportResult result = catalogtool::ImportCsv(table, text, nullptr);
    if (result.rows != 10000) state.SkipWithError("import failed");
    state.PauseTiming();
    table.Close();
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Import10000Rows)->Unit(benchmark::kMillisecond);

// Arg: catalogue size; one game in four is in use.
void BM_FillPageWalk(benchmark::State& state) {
  TempFolder dir;
  const auto file = dir.path() / "PARAMS2.DAT";
  platform::CatalogTable::Create(file);
  {
    platform::CatalogTable loader(file);
    loader.Open();
    catalogtool::ImportCsv(loader, CsvText(static_cast<int>(state.range(0)), 4), nullptr);
  }
  platform::CatalogTable view(file);
  view.SetFilter(platform::CatalogFilter::InUse());
  view.SetFiltered(platform::Filtering::On);
  view.Open();
  std::size_t chars = 0;
  for (auto _ : state) {
    for (const frontend::MenuPage& page : frontend::kMenuPages) {
      frontend::OpenPage(view, page.pageStart);
      for (int n = 1; n <= 10; ++n) {
        chars += frontend::ButtonCaption(view).size();
        view.Next();
      }
      frontend::PositionOnButton(view, 10, page.pageStart);
      chars += view.NAMEFILE().size();
    }
  }
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations() * 5);  // pages
}
BENCHMARK(BM_FillPageWalk)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
