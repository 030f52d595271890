// Field-by-field serialisation of the emulator records. See Records.h.

#include "emulink/Records.h"

#include <algorithm>

#include "emulink/ByteOrder.h"

namespace emulink {

namespace {

// Four signed words in Left, Top, Right, Bottom order, 16 bytes in all; GetRect reads them back in
// the same order.
void PutRect(std::span<std::uint8_t> bytes, std::size_t offset, const RegionRect& r) {
  PutI32(bytes, offset, r.Left);
  PutI32(bytes, offset + 4, r.Top);
  PutI32(bytes, offset + 8, r.Right);
  PutI32(bytes, offset + 12, r.Bottom);
}

RegionRect GetRect(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return {GetI32(bytes, offset), GetI32(bytes, offset + 4), GetI32(bytes, offset + 8),
          GetI32(bytes, offset + 12)};
}

// Writes at most 100 bytes into the 101-byte field, so the terminator depends on the target being
// zeroed, as every Serialize here starts from a zeroed array.
void PutText(std::span<std::uint8_t> bytes, std::size_t offset, const std::string& text) {
  const std::string fitted = OverlayRecord::Fit(text);
  std::copy(fitted.begin(), fitted.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  // The rest of the field, terminator included, stays zero.
}

std::string GetText(std::span<const std::uint8_t> bytes, std::size_t offset) {
  // Reads only the first 100 bytes of the field; when none of them is zero the text is all 100,
  // and the 101st byte is never looked at.
  const auto field = bytes.subspan(offset, OverlayRecord::kMaxText);
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace

// The 40-byte BITMAPINFOHEADER layout: 16-bit fields at 12 and 14, and 32-bit words everywhere
// else.
void BitmapInfoHeader::WriteTo(std::span<std::uint8_t> bytes, std::size_t offset) const {
  PutU32(bytes, offset + 0, biSize);
  PutI32(bytes, offset + 4, biWidth);
  PutI32(bytes, offset + 8, biHeight);
  PutU16(bytes, offset + 12, biPlanes);
  PutU16(bytes, offset + 14, biBitCount);
  PutU32(bytes, offset + 16, biCompression);
  PutU32(bytes, offset + 20, biSizeImage);
  PutI32(bytes, offset + 24, biXPelsPerMeter);
  PutI32(bytes, offset + 28, biYPelsPerMeter);
  PutU32(bytes, offset + 32, biClrUsed);
  PutU32(bytes, offset + 36, biClrImportant);
}

BitmapInfoHeader BitmapInfoHeader::ReadFrom(std::span<const std::uint8_t> bytes,
                                            std::size_t offset) {
  BitmapInfoHeader h;
  h.biSize = GetU32(bytes, offset + 0);
  h.biWidth = GetI32(bytes, offset + 4);
  h.biHeight = GetI32(bytes, offset + 8);
  h.biPlanes = GetU16(bytes, offset + 12);
  h.biBitCount = GetU16(bytes, offset + 14);
  h.biCompression = GetU32(bytes, offset + 16);
  h.biSizeImage = GetU32(bytes, offset + 20);
  h.biXPelsPerMeter = GetI32(bytes, offset + 24);
  h.biYPelsPerMeter = GetI32(bytes, offset + 28);
  h.biClrUsed = GetU32(bytes, offset + 32);
  h.biClrImportant = GetU32(bytes, offset + 36);
  return h;
}

// Unused sits at 0 and the header at 4, and patch k starts at 44 + 400 * (k - 1); region 7 starts
// at 2444 and ends at 2844, which is kSize.
std::array<std::uint8_t, PatchBlock::kSize> PatchBlock::Serialize() const {
  std::array<std::uint8_t, kSize> out{};
  PutU32(out, kUnusedOffset, Unused);
  Header.WriteTo(out, kHeaderOffset);
  for (int k = 1; k <= kRegions; ++k) {
    const Patch& p = PatchOf(k);
    std::copy(p.begin(), p.end(), out.begin() + static_cast<std::ptrdiff_t>(PatchOffset(k)));
  }
  return out;
}

// The header is copied as found, without checks; DrawPatch rejects an unusable one.
std::optional<PatchBlock> PatchBlock::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  PatchBlock b;
  b.Unused = GetU32(bytes, kUnusedOffset);
  b.Header = BitmapInfoHeader::ReadFrom(bytes, kHeaderOffset);
  for (int k = 1; k <= kRegions; ++k) {
    const auto src = bytes.subspan(PatchOffset(k), kPatchBytes);
    std::copy(src.begin(), src.end(), b.PatchOf(k).begin());
  }
  return b;
}

// Regions 1-6 go to their arrays and region 7 to the tail at 196 and 200, as LiveHandleOffset and
// RectOffset choose; for example, region 3's handle is at 32 + 4 * 2 = 40 and its rectangle at 60
// + 16 * 2 = 92.
std::array<std::uint8_t, CaptureRecord::kSize> CaptureRecord::Serialize() const {
  std::array<std::uint8_t, kSize> out{};
  PutI32(out, kCommandOffset, Command);
  PutI32(out, kSecondWordOffset, SecondWord);
  std::copy(Reserved.begin(), Reserved.end(), out.begin() + kReservedOffset);
  for (int k = 1; k <= kRegions; ++k) {
    PutU32(out, LiveHandleOffset(k), LiveHandle(k));
    PutRect(out, RectOffset(k), Rect(k));
  }
  PutU32(out, kViewWindowOffset, ViewWindow);
  PutRect(out, kViewRectOffset, ViewRect);
  PutI32(out, kOffsetXOffset, OffsetX);
  PutI32(out, kOffsetYOffset, OffsetY);
  PutI32(out, kViewWidthOffset, ViewWidth);
  PutI32(out, kViewHeightOffset, ViewHeight);
  PutI32(out, kStartUpTimeOffset, StartUpTime);
  std::copy(Reserved2.begin(), Reserved2.end(), out.begin() + kReserved2Offset);
  return out;
}

// Each of the 216 bytes belongs to some field, and both reserved areas are kept byte for byte, so
// Serialize after Parse gives back the same bytes.
std::optional<CaptureRecord> CaptureRecord::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSize) return std::nullopt;
  CaptureRecord r;
  r.Command = GetI32(bytes, kCommandOffset);
  r.SecondWord = GetI32(bytes, kSecondWordOffset);
  std::copy_n(bytes.begin() + kReservedOffset, kReservedSize, r.Reserved.begin());
  for (int k = 1; k <= kRegions; ++k) {
    r.LiveHandle(k) = GetU32(bytes, LiveHandleOffset(k));
    r.Rect(k) = GetRect(bytes, RectOffset(k));
  }
  r.ViewWindow = GetU32(bytes, kViewWindowOffset);
  r.ViewRect = GetRect(bytes, kViewRectOffset);
  r.OffsetX = GetI32(bytes, kOffsetXOffset);
  r.OffsetY = GetI32(bytes, kOffsetYOffset);
  r.ViewWidth = GetI32(bytes, kViewWidthOffset);
  r.ViewHeight = GetI32(bytes, kViewHeightOffset);
  r.StartUpTime = GetI32(bytes, kStartUpTimeOffset);
  std::copy_n(bytes.begin() + kReserved2Offset, kReserved2Size, r.Reserved2.begin());
  return r;
}

// Cuts at the first zero byte, then to kMaxText: a text with a zero after "AB" becomes "AB", and a
// 150-character text becomes its first 100; with no zero, find gives npos and the first cut keeps
// everything.
std::string OverlayRecord::Fit(std::string_view text) {
  // A zero byte would end the text early on the emulator's side anyway.
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, kMaxText));
}

std::array<std::uint8_t, OverlayRecord::kSize> OverlayRecord::Serialize() const {
  // The reserved areas at 4, 28 and 246 are not held in the record, so they are written as zeros.
  std::array<std::uint8_t, kSize> out{};
  PutI32(out, kCommandOffset, Command);
  // Each placement is X then Y, 8 bytes per slot.
  PutI32(out, kSlot1PlacementOffset, Placement(1).X);
  PutI32(out, kSlot1PlacementOffset + 4, Placement(1).Y);
  PutI32(out, kSlot2PlacementOffset, Placement(2).X);
  PutI32(out, kSlot2PlacementOffset + 4, Placement(2).Y);
  PutText(out, kSlot1TextOffset, Text(1));
  PutText(out, kSlot2TextOffset, Text(2));
  return out;
}

std::optional<OverlayRecord> OverlayRecord::Parse(std::span<const std::uint8_t> bytes) {
  // The reserved areas are dropped here, so Serialize after Parse zeroes whatever they held.
  if (bytes.size() != kSize) return std::nullopt;
  OverlayRecord r;
  r.Command = GetI32(bytes, kCommandOffset);
  r.Placement(1) = {GetI32(bytes, kSlot1PlacementOffset), GetI32(bytes, kSlot1PlacementOffset + 4)};
  r.Placement(2) = {GetI32(bytes, kSlot2PlacementOffset), GetI32(bytes, kSlot2PlacementOffset + 4)};
  // Each text stops at its first zero byte or after 100 bytes, as GetText reads it.
  r.Text(1) = GetText(bytes, kSlot1TextOffset);
  r.Text(2) = GetText(bytes, kSlot2TextOffset);
  return r;
}

}  // namespace emulink
