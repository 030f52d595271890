// ludrix-tvout: applies TV timings to a card and prints what it did, for operators and tests.
//
//   ludrix-tvout --card virtual:<chipset>[:<model>] | ports
//                [--mode WxH[d|i|t]] [--bpp N] [--standard pal|ntsc|vga]
//                [--no-interlace] [--positive-sync] [--odd-even-sync] [--json]
//
// It detects the chipset as the TV-output window does, applies the standard as the window's
// display-change handler does, and reports the chipset and model, the engine's shadow values,
// the registers written and the scan rates before and after. On a virtual card the display
// driver first sets --mode; on the real card (--card ports, root only) the current mode is used.
// Exit status: 0 done, 1 no port access, 2 bad usage.

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/PortIo.h"
#include "platform/RealPorts.h"
#include "platform/vga/DisplayModes.h"
#include "platform/vga/VirtualCard.h"
#include "tvout/ChipIo.h"
#include "tvout/ChipsetLists.h"
#include "tvout/Detection.h"
#include "tvout/TimingEngine.h"
#include "tvout/TvState.h"

namespace {

// Printed after the reason on every usage error, so a caller always sees the full syntax whatever
// went wrong.
constexpr const char* kUsage =
    "usage: ludrix-tvout --card virtual:<chipset>[:<model>]|ports [--mode WxH[d|i|t]] [--bpp N]\n"
    "                    [--standard pal|ntsc|vga] [--no-interlace] [--positive-sync]\n"
    "                    [--odd-even-sync] [--json]\n";

// Defaults give 640x480 at 8 bpp, PAL, interlaced and negative sync; card has no default and Parse
// rejects it when empty.
struct Options {
  std::string card;
  std::string mode = "640x480";
  int bpp = 8;
  std::string standard = "pal";
  bool noInterlace = false, positiveSync = false, oddEvenSync = false, json = false;
};

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "ludrix-tvout: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

// Walks argv once, left to right, and stops at the first problem with error set. A repeated option
// overwrites the earlier value, so "--standard ntsc --standard pal" ends as pal. Mode and bpp are
// not checked here: the mode is parsed only later, for a virtual card.
std::optional<Options> Parse(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances i past the value it returns, so the value is never read again as an option; at the
    // end of argv it names the option in error instead.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    // The value is taken before any field is set, so "--mode" as the last argument fails without
    // touching Options.
    if (a == "--card" || a == "--mode" || a == "--bpp" || a == "--standard") {
      auto v = value();
      if (!v) return std::nullopt;
      if (a == "--card") o.card = *v;
      if (a == "--mode") o.mode = *v;
      if (a == "--standard") o.standard = *v;
      if (a == "--bpp") {
        try {
          // std::stoi reads a leading number and ignores what follows, so "16abc" gives 16; only
          // text with no leading number, or one outside int, throws.
          o.bpp = std::stoi(*v);
        } catch (const std::exception&) {
          error = "bad --bpp " + *v;
          return std::nullopt;
        }
      }
    } else if (a == "--no-interlace") {
      o.noInterlace = true;
    } else if (a == "--positive-sync") {
      o.positiveSync = true;
    } else if (a == "--odd-even-sync") {
      o.oddEvenSync = true;
    } else if (a == "--json") {
      o.json = true;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (o.card.empty()) {
    error = "--card is required";
    return std::nullopt;
  }
  // The standard is matched exactly and case-sensitively, so "PAL" is rejected.
  if (o.standard != "pal" && o.standard != "ntsc" && o.standard != "vga") {
    error = "--standard must be pal, ntsc or vga";
    return std::nullopt;
  }
  return o;
}

// Only the double quote and the backslash get a backslash before them; every other character is
// copied as it is.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Gives the rate in Hz with three decimals as a JSON number, e.g. 15625 becomes "15625.000", or
// the literal null when nothing was measured.
std::string Rate(const std::optional<platform::ScanRates>& r, bool horizontal) {
  if (!r) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", horizontal ? r->hfreqHz : r->vfreqHz);
  return buf;
}

std::string RateText(const std::optional<platform::ScanRates>& r) {
  if (!r) return "unknown (the dot clock is not one of the VGA crystals)";
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.3f kHz  %.2f Hz%s", r->hfreqHz / 1000, r->vfreqHz,
                r->interlaced ? "  interlaced" : "");
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = Parse(argc, argv, error);
  if (!options) return Usage(error);
  const Options& o = *options;

  std::unique_ptr<platform::TvBackend> backend;
  try {
    // A card spec the backend rejects throws invalid_argument and is reported as a usage error,
    // exit 2.
    backend = platform::OpenTvBackend(o.card);
  } catch (const std::invalid_argument& e) {
    return Usage(e.what());
  }
  // Without port access nothing can be detected or written, so the run stops with exit 1; only the
  // real-port backend adds its own error text.
  if (!backend->InitializeWinIo()) {
    std::string why = "no port access";
    if (auto* real = dynamic_cast<platform::RealPorts*>(backend.get())) {
      why += " (" + real->LastError() + "; the real card needs root)";
    }
    std::fprintf(stderr, "ludrix-tvout: %s\n", why.c_str());
    return 1;
  }

  auto* virtualCard = dynamic_cast<platform::vga::VirtualCard*>(backend.get());
  std::string modeText = "the card's current mode";
  if (virtualCard) {
    // The parsed mode's depth is replaced by --bpp before the driver is asked, so the default 8
    // applies unless given.
    auto mode = platform::vga::ParseDisplayMode(o.mode);
    if (!mode) return Usage("bad --mode " + o.mode);
    mode->bpp = o.bpp;
    if (!virtualCard->SetDisplayMode(*mode)) {
      return Usage("the driver cannot set " + platform::vga::DescribeDisplayMode(*mode));
    }
    modeText = platform::vga::DescribeDisplayMode(*mode);
  }
  // Measured after the virtual mode is set, so "before" describes the requested mode rather than
  // the card's earlier one.
  const auto before = backend->MeasureScanRates();

  // Detection, and for an ATI card its register block and BIOS clock table, as the window does
  // when it shows the detected chipset.
  tvout::TvState s;
  tvout::ChipsetDetector detector(*backend, s);
  detector.DetectChipset();
  // This engine uses the backend directly, so the port traffic of reading the ATI clock table is
  // not among the writes reported.
  tvout::TimingEngine plain(*backend, s);
  std::string note;
  if (s.Chipset == tvout::chip::kAti) {
    // The device search runs with Model zero and the detected model is put back afterwards, so
    // whatever the search leaves in Model is discarded.
    const std::uint16_t model = s.Model;
    s.Model = 0;
    detector.FindChipsetDevice();
    s.Model = model;
    // With no register block found the card is treated as plain VGA from here on, and the note
    // explains why in both outputs.
    if (s.AtiIoBase == 0) {
      note = "no ATI register block found: standard VGA";
      s.Chipset = tvout::chip::kVga;
    } else {
      plain.Ati().ReadAtiClockTable();
    }
  }

  const bool pal = o.standard == "pal";
  // For "vga" TvMode, the standard code and the tables stay as detection left them; only the three
  // flags below are applied.
  if (o.standard != "vga") {
    s.TvMode = 1;
    s.StandardCode = pal ? tvout::kStandardPal : tvout::kStandardNtsc;
    s.HorizontalTable = pal ? tvout::PalHorizontalTable : tvout::NtscHorizontalTable;
    s.VerticalTable = pal ? tvout::PalVerticalTable : tvout::NtscVerticalTable;
    s.FieldLines = pal ? tvout::kPalFieldLines : tvout::kNtscFieldLines;
  }
  s.Interlaced = o.noInterlace ? 0 : 1;
  s.PolarityMask = o.positiveSync ? tvout::kPolarityPositive : tvout::kPolarityNegative;
  s.OddOrEvenSyncSize = o.oddEvenSync ? 1 : 0;

  // Timings go through the recorder so each write is listed in Writes(); the ATI block base is
  // passed on only for an ATI chipset.
  platform::RecordingPorts recorder(*backend);
  if (s.Chipset == tvout::chip::kAti) recorder.SetAtiBlock(s.AtiIoBase);
  tvout::TimingEngine engine(recorder, s);
  engine.ApplyTvTimings();
  const auto after = backend->MeasureScanRates();

  const int brand = tvout::BrandPosition(s.Chipset);
  // A chipset with no brand entry is named "unknown".
  const std::string chipsetName = brand >= 0 ? tvout::BrandList()[brand].text : "unknown";
  std::string modelName;
  if (s.Chipset == tvout::chip::kAti) {
    modelName = tvout::AtiModelText(s.AtiIoBase);
  } else {
    const auto models = tvout::ModelList(s.Chipset);
    // A model position past the end of the chipset's list falls back to its first entry.
    const int p = tvout::ModelPosition(s.Model);
    modelName = models[p < static_cast<int>(models.size()) ? p : 0].text;
  }

  // The order is relied on below: the text output prints entries 0 to 7 as horizontal, 8 to 13 as
  // vertical and MiscShadow on its own line.
  const std::vector<std::pair<const char*, unsigned>> shadow = {
      {"HTotal", s.HTotal},           {"HDisplayEnd", s.HDisplayEnd},
      {"HBlankStart", s.HBlankStart}, {"HBlankEnd", s.HBlankEnd},
      {"HSyncStart", s.HSyncStart},   {"HSyncEnd", s.HSyncEnd},
      {"BlankWidth", s.BlankWidth},   {"SyncWidth", s.SyncWidth},
      {"VTotal", s.VTotal},           {"VDisplayEnd", s.VDisplayEnd},
      {"VBlankStart", s.VBlankStart}, {"VBlankEnd", s.VBlankEnd},
      {"VSyncStart", s.VSyncStart},   {"VSyncEnd", s.VSyncEnd},
      {"MiscShadow", s.MiscShadow},
  };
  // Each register written, with the value it was left with.
  std::vector<std::pair<std::string, std::uint32_t>> registers;
  // Keeps the order of first writes but the value of the last, e.g. CR00=5F, CR01=4F, CR00=60
  // gives CR00=60, CR01=4F.
  for (const auto& w : recorder.Writes()) {
    bool found = false;
    for (auto& r : registers) {
      if (r.first == w.reg) r.second = w.value, found = true;
    }
    if (!found) registers.emplace_back(w.reg, w.value);
  }

  // One JSON object on one line; "visible" appears only when the after rates could be measured.
  if (o.json) {
    std::printf("{\"card\": %s, \"mode\": %s, \"standard\": %s, ",
                JsonString(backend->Describe()).c_str(), JsonString(modeText).c_str(),
                JsonString(o.standard).c_str());
    std::printf("\"chipset\": %u, \"chipset_name\": %s, \"model\": %u, \"model_name\": %s, ",
                s.Chipset, JsonString(chipsetName).c_str(), s.Model, JsonString(modelName).c_str());
    std::printf("\"hfreq_hz\": %s, \"vfreq_hz\": %s, \"interlaced\": %s, ",
                Rate(after, true).c_str(), Rate(after, false).c_str(),
                after && after->interlaced ? "true" : "false");
    std::printf("\"before\": {\"hfreq_hz\": %s, \"vfreq_hz\": %s, \"interlaced\": %s}, ",
                Rate(before, true).c_str(), Rate(before, false).c_str(),
                before && before->interlaced ? "true" : "false");
    if (after) {
      std::printf("\"visible\": {\"dots\": %d, \"lines\": %d}, ", after->visibleDots,
                  after->visibleLines);
    }
    std::printf("\"shadow\": {");
    for (std::size_t i = 0; i < shadow.size(); ++i) {
      std::printf("%s\"%s\": %u", i ? ", " : "", shadow[i].first, shadow[i].second);
    }
    std::printf("}, \"registers\": {");
    for (std::size_t i = 0; i < registers.size(); ++i) {
      std::printf("%s\"%s\": %u", i ? ", " : "", registers[i].first.c_str(), registers[i].second);
    }
    // Counts every write, repeats included, while registers holds each register once.
    std::printf("}, \"writes\": %zu", recorder.Writes().size());
    if (!note.empty()) std::printf(", \"note\": %s", JsonString(note).c_str());
    std::printf("}\n");
    return 0;
  }

  std::printf("card       %s\n", backend->Describe().c_str());
  std::printf("mode       %s\n", modeText.c_str());
  std::printf("chipset    %u %s\n", s.Chipset, chipsetName.c_str());
  std::printf("model      %u %s\n", s.Model, modelName.c_str());
  if (!note.empty()) std::printf("note       %s\n", note.c_str());
  std::printf("standard   %s%s%s%s\n", o.standard.c_str(), o.noInterlace ? ", no interlace" : "",
              o.positiveSync ? ", positive sync" : "", o.oddEvenSync ? ", odd/even sync" : "");
  std::printf("horizontal");
  for (std::size_t i = 0; i < 8; ++i) std::printf(" %s=%u", shadow[i].first, shadow[i].second);
  std::printf("\nvertical  ");
  for (std::size_t i = 8; i < 14; ++i) std::printf(" %s=%u", shadow[i].first, shadow[i].second);
  std::printf("\nmisc       %02Xh\n", s.MiscShadow);
  std::printf("registers  %zu writes:", recorder.Writes().size());
  // Register values are hex here but decimal in the JSON, eight registers to a line.
  for (std::size_t i = 0; i < registers.size(); ++i) {
    std::printf("%s%s=%X", i % 8 == 0 ? "\n          " : " ", registers[i].first.c_str(),
                registers[i].second);
  }
  std::printf("\nbefore     %s\n", RateText(before).c_str());
  std::printf("after      %s\n", RateText(after).c_str());
  return 0;
}
