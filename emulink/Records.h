#pragma once
// The records the front-end and the emulator exchange, each with its offsets written down once
// and serialised field by field, little-endian:
//   PatchBlock    - the shared memory "SHM": a bitmap header and seven 10x10 pixel patches,
//                   written by the emulator, read by the screen watch.
//   CaptureRecord - the recognition set-up sent on MAMEINP; also the per-game ".xy" file.
//   OverlayRecord - the two text slots drawn over the running game, sent on MAMEDLG.
// Nothing here casts a struct over another process's bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace emulink {

// Recognition regions 1-3 belong to player 1, 4-6 to player 2, 7 is the game's start screen.
constexpr int kRegions = 7;
constexpr int kStartRegion = 7;

// A rectangle in view-panel pixels: Left, Top, Right, Bottom, each a signed 32-bit word.
struct RegionRect {
  static constexpr std::size_t kSize = 16;
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const RegionRect&, const RegionRect&) = default;
};

// The Windows BITMAPINFOHEADER describing one patch.
struct BitmapInfoHeader {
  static constexpr std::size_t kSize = 40;
  static constexpr std::uint32_t kBiRgb = 0;

  std::uint32_t biSize = kSize;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // above 0: rows stored bottom-up; below 0: top-down
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = kBiRgb;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;

  void WriteTo(std::span<std::uint8_t> bytes, std::size_t offset) const;
  static BitmapInfoHeader ReadFrom(std::span<const std::uint8_t> bytes, std::size_t offset);
  friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};

struct PatchBlock {
  static constexpr int kPatchSide = 10;
  static constexpr std::size_t kPatchBytes = kPatchSide * kPatchSide * 4;
  static constexpr std::size_t kUnusedOffset = 0;
  static constexpr std::size_t kHeaderOffset = 4;
  static constexpr std::size_t kFirstPatchOffset = kHeaderOffset + BitmapInfoHeader::kSize;
  static constexpr std::size_t kSize = kFirstPatchOffset + kRegions * kPatchBytes;
  static constexpr std::size_t PatchOffset(int region) {
    return kFirstPatchOffset + kPatchBytes * static_cast<std::size_t>(region - 1);
  }

  using Patch = std::array<std::uint8_t, kPatchBytes>;

  std::uint32_t Unused = 0;
  BitmapInfoHeader Header;
  std::array<Patch, kRegions> Patches{};

  Patch& PatchOf(int region) { return Patches[region - 1]; }
  const Patch& PatchOf(int region) const { return Patches[region - 1]; }

  std::array<std::uint8_t, kSize> Serialize() const;
  // nullopt unless bytes holds at least kSize bytes (a view may be larger than the block).
  static std::optional<PatchBlock> Parse(std::span<const std::uint8_t> bytes);
};
static_assert(PatchBlock::kSize == 2844);

struct CaptureRecord {
  static constexpr std::size_t kCommandOffset = 0;
  static constexpr std::size_t kSecondWordOffset = 4;
  static constexpr std::size_t kReservedOffset = 8;  // 24 bytes
  static constexpr std::size_t kReservedSize = 24;
  static constexpr std::size_t kLiveHandlesOffset = 32;  // regions 1-6, 4 bytes each
  static constexpr std::size_t kViewWindowOffset = 56;
  static constexpr std::size_t kRectsOffset = 60;  // regions 1-6, 16 bytes each
  static constexpr std::size_t kViewRectOffset = 156;
  static constexpr std::size_t kOffsetXOffset = 172;
  static constexpr std::size_t kOffsetYOffset = 176;
  static constexpr std::size_t kViewWidthOffset = 180;
  static constexpr std::size_t kViewHeightOffset = 184;
  static constexpr std::size_t kStartUpTimeOffset = 188;
  static constexpr std::size_t kReserved2Offset = 192;  // 4 bytes
  static constexpr std::size_t kReserved2Size = 4;
  static constexpr std::size_t kLiveHandle7Offset = 196;
  static constexpr std::size_t kRect7Offset = 200;
  static constexpr std::size_t kSize = kRect7Offset + RegionRect::kSize;

  // Where region k's live handle and rectangle live: 1-6 in their arrays, 7 at the end.
  static constexpr std::size_t LiveHandleOffset(int region) {
    return region == kStartRegion ? kLiveHandle7Offset
                                  : kLiveHandlesOffset + 4 * static_cast<std::size_t>(region - 1);
  }
  static constexpr std::size_t RectOffset(int region) {
    return region == kStartRegion
               ? kRect7Offset
               : kRectsOffset + RegionRect::kSize * static_cast<std::size_t>(region - 1);
  }

  std::int32_t Command = 0;
  std::int32_t SecondWord = 0;
  std::array<std::uint8_t, kReservedSize> Reserved{};
  std::array<std::uint32_t, kRegions> LiveHandles{};  // regions 1..7
  std::uint32_t ViewWindow = 0;
  std::array<RegionRect, kRegions> Rects{};  // regions 1..7
  RegionRect ViewRect;
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  std::int32_t ViewWidth = 0;
  std::int32_t ViewHeight = 0;
  std::int32_t StartUpTime = 0;
  std::array<std::uint8_t, kReserved2Size> Reserved2{};

  RegionRect& Rect(int region) { return Rects[region - 1]; }
  const RegionRect& Rect(int region) const { return Rects[region - 1]; }
  std::uint32_t& LiveHandle(int region) { return LiveHandles[region - 1]; }
  std::uint32_t LiveHandle(int region) const { return LiveHandles[region - 1]; }

  std::array<std::uint8_t, kSize> Serialize() const;
  // nullopt unless bytes is exactly one record: a file or message of another size is not one.
  static std::optional<CaptureRecord> Parse(std::span<const std::uint8_t> bytes);
  friend bool operator==(const CaptureRecord&, const CaptureRecord&) = default;
};
static_assert(CaptureRecord::kSize == 216);
static_assert(CaptureRecord::RectOffset(6) + RegionRect::kSize == CaptureRecord::kViewRectOffset);
static_assert(CaptureRecord::LiveHandleOffset(6) + 4 == CaptureRecord::kViewWindowOffset);

struct OverlayPlacement {
  std::int32_t X = 0, Y = 0;
  friend bool operator==(const OverlayPlacement&, const OverlayPlacement&) = default;
};

struct OverlayRecord {
  static constexpr std::size_t kCommandOffset = 0;
  static constexpr std::size_t kReserved1Offset = 4;  // 8 bytes
  static constexpr std::size_t kSlot1PlacementOffset = 12;
  static constexpr std::size_t kSlot2PlacementOffset = 20;
  static constexpr std::size_t kReserved2Offset = 28;  // 16 bytes
  static constexpr std::size_t kSlot1TextOffset = 44;
  static constexpr std::size_t kTextField = 101;  // 100 characters and a terminating zero
  static constexpr std::size_t kMaxText = kTextField - 1;
  static constexpr std::size_t kSlot2TextOffset = kSlot1TextOffset + kTextField;
  static constexpr std::size_t kReserved3Offset = kSlot2TextOffset + kTextField;  // 202 bytes
  static constexpr std::size_t kSize = kReserved3Offset + 202;

  // Placements the front-end sends.
  static constexpr OverlayPlacement kHidden{0, 0};
  static constexpr OverlayPlacement kSlot1Shown{1, 1};
  static constexpr OverlayPlacement kSlot2Shown{2, 2};
  static constexpr OverlayPlacement kTestMessage{5, 5};

  std::int32_t Command = 0;
  std::array<OverlayPlacement, 2> Placements{};  // slots 1 and 2
  std::array<std::string, 2> Texts;              // slots 1 and 2; lines separated by LF

  OverlayPlacement& Placement(int slot) { return Placements[slot - 1]; }
  const OverlayPlacement& Placement(int slot) const { return Placements[slot - 1]; }
  std::string& Text(int slot) { return Texts[slot - 1]; }
  const std::string& Text(int slot) const { return Texts[slot - 1]; }

  // A slot's text as it fits the record: cut to 100 characters.
  static std::string Fit(std::string_view text);

  // Texts longer than a slot holds are cut to 100 characters.
  std::array<std::uint8_t, kSize> Serialize() const;
  // nullopt unless bytes is exactly one record. A text ends at its first zero byte.
  static std::optional<OverlayRecord> Parse(std::span<const std::uint8_t> bytes);
  friend bool operator==(const OverlayRecord&, const OverlayRecord&) = default;
};
static_assert(OverlayRecord::kSize == 448);
static_assert(OverlayRecord::kSlot2TextOffset == 145 && OverlayRecord::kReserved3Offset == 246);

}  // namespace emulink
