// The records against byte vectors written out by hand: offsets, widths, byte order and signs.

#include "emulink/Records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace emulink {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A zero-filled vector of size with the listed bytes put in at their offsets.
struct Piece {
  std::size_t offset;
  std::initializer_list<std::uint8_t> bytes;
};
Bytes Layout(std::size_t size, std::initializer_list<Piece> pieces) {
  Bytes out(size, 0);
  for (const Piece& p : pieces) {
    std::size_t i = p.offset;
    // at() throws std::out_of_range, so a piece that runs past size fails the test instead of
    // writing past the vector.
    for (std::uint8_t b : p.bytes) out.at(i++) = b;
  }
  return out;
}

template <std::size_t N>
Bytes ToVector(const std::array<std::uint8_t, N>& a) {
  // Serialize returns a fixed-size std::array, and turning it into a vector lets it be compared
  // with Layout's output.
  return Bytes(a.begin(), a.end());
}

// Every field gets a value with distinct bytes, signed extremes included, so a wrong offset,
// width, byte order or sign shows up as a byte mismatch. Rects 3 to 5 stay zero.
CaptureRecord SampleCapture() {
  CaptureRecord r;
  r.Command = 1;
  r.SecondWord = -2;
  for (int k = 1; k <= kRegions; ++k) r.LiveHandle(k) = static_cast<std::uint32_t>(k);
  r.ViewWindow = 0x11223344;
  r.Rect(1) = {10, 20, 15, 25};
  r.Rect(2) = {30, 40, 35, 45};
  // In little-endian order -1 is FF FF FF FF, 256 is 00 01 00 00, 0x7FFFFFFF is FF FF FF 7F and
  // -256 is 00 FF FF FF, as expected at offset 140.
  r.Rect(6) = {-1, 256, 0x7FFFFFFF, -256};
  r.Rect(7) = {100, 200, 110, 210};
  r.ViewRect = {0, 0, 302, 224};
  r.OffsetX = -60;
  r.OffsetY = 60;
  r.ViewWidth = 302;
  r.ViewHeight = 224;
  r.StartUpTime = 5;
  return r;
}

Bytes SampleCaptureBytes() {
  // A record is 216 bytes, with 4-byte handles from 32. Rects sit 16 bytes apart from 60, so rect
  // 6 is at 60 + 5 * 16 = 140, and 302 = 0x12E is written 2E 01.
  return Layout(
      216,
      {
          {0, {1, 0, 0, 0}},
          {4, {0xFE, 0xFF, 0xFF, 0xFF}},
          {32, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}},
          {56, {0x44, 0x33, 0x22, 0x11}},
          {60, {10, 0, 0, 0, 20, 0, 0, 0, 15, 0, 0, 0, 25, 0, 0, 0}},
          {76, {30, 0, 0, 0, 40, 0, 0, 0, 35, 0, 0, 0, 45, 0, 0, 0}},
          {140, {0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0xFF, 0xFF, 0xFF}},
          {156, {0, 0, 0, 0, 0, 0, 0, 0, 0x2E, 1, 0, 0, 0xE0, 0, 0, 0}},
          {172, {0xC4, 0xFF, 0xFF, 0xFF}},
          {176, {60, 0, 0, 0}},
          {180, {0x2E, 1, 0, 0}},
          {184, {0xE0, 0, 0, 0}},
          {188, {5, 0, 0, 0}},
          {196, {7, 0, 0, 0}},
          {200, {100, 0, 0, 0, 200, 0, 0, 0, 110, 0, 0, 0, 210, 0, 0, 0}},
      });
}

TEST(CaptureRecordTest, SerialisesEveryFieldAtItsOffset) {
  EXPECT_EQ(ToVector(SampleCapture().Serialize()), SampleCaptureBytes());
}

TEST(CaptureRecordTest, ParsesTheSameBytesBack) {
  const auto parsed = CaptureRecord::Parse(SampleCaptureBytes());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, SampleCapture());
}

TEST(CaptureRecordTest, ReservedBytesOfAStoredRecordSurviveLoadAndSave) {
  Bytes bytes = SampleCaptureBytes();
  // Bytes 8 to 31 and 192 to 195 belong to no field SampleCapture sets, and parsing then
  // serialising must give them back unchanged.
  for (std::size_t i = 8; i < 32; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 192; i < 196; ++i) bytes[i] = 0xA0;
  const auto parsed = CaptureRecord::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(ToVector(parsed->Serialize()), bytes);
}

TEST(CaptureRecordTest, OnlyExactlyOneRecordParses) {
  // An empty buffer, one byte short, one byte long and two whole records are all refused.
  for (std::size_t size : {0u, 215u, 217u, 432u}) {
    EXPECT_FALSE(CaptureRecord::Parse(Bytes(size, 0))) << size;
  }
}

TEST(OverlayRecordTest, SerialisesPlacementsAndTexts) {
  OverlayRecord r;
  r.Command = 1;
  r.Placement(1) = {0, 0};
  r.Placement(2) = {2, 2};
  r.Text(1) = "AB\nC";
  r.Text(2) = "Credits 5";
  // Placement 1 is all zero and so leaves no bytes. Text slots are 101 bytes apart, at 44 and 145,
  // and the newline is stored as byte 10.
  const Bytes expected = Layout(448, {
                                         {0, {1, 0, 0, 0}},
                                         {20, {2, 0, 0, 0, 2, 0, 0, 0}},
                                         {44, {'A', 'B', 10, 'C'}},
                                         {145, {'C', 'r', 'e', 'd', 'i', 't', 's', ' ', '5'}},
                                     });
  EXPECT_EQ(ToVector(r.Serialize()), expected);
  const auto parsed = OverlayRecord::Parse(expected);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, r);
}

TEST(OverlayRecordTest, NegativePlacementIsLittleEndianTwosComplement) {
  OverlayRecord r;
  r.Placement(1) = {-1, 5};
  const Bytes bytes = ToVector(r.Serialize());
  // Placement 1 takes bytes 12 to 19, x then y.
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 20),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}));
}

TEST(OverlayRecordTest, LongTextIsCutTo100AndKeepsItsTerminator) {
  OverlayRecord r;
  r.Text(1) = std::string(120, 'x');
  r.Text(2) = "y";
  const Bytes bytes = ToVector(r.Serialize());
  // 120 characters are cut to 100 and byte 144 stays zero, so slot 1 still ends before slot 2
  // starts at 145.
  EXPECT_EQ(std::string(bytes.begin() + 44, bytes.begin() + 144), std::string(100, 'x'));
  EXPECT_EQ(bytes[144], 0);  // the terminator of slot 1
  EXPECT_EQ(bytes[145], 'y');
}

TEST(OverlayRecordTest, ParsedTextEndsAtZeroOrAfter100Characters) {
  Bytes bytes(448, 0);
  for (std::size_t i = 44; i < 145; ++i) bytes[i] = 'x';  // no terminator in the field
  bytes[145] = 'a';
  bytes[146] = 0;
  bytes[147] = 'b';
  // Slot 1 is read as at most 100 characters even with no zero in it. Slot 2 stops at its first
  // zero, so the 'b' after it is dropped.
  const auto parsed = OverlayRecord::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Text(1), std::string(100, 'x'));
  EXPECT_EQ(parsed->Text(2), "a");
  EXPECT_FALSE(OverlayRecord::Parse(Bytes(447, 0)));
}

TEST(PatchBlockTest, HeaderAndPatchesAtTheirOffsets) {
  PatchBlock b;
  b.Unused = 0xDEADBEEF;
  b.Header.biWidth = 10;
  b.Header.biHeight = -10;
  b.Header.biBitCount = 32;
  b.Header.biSizeImage = 400;
  b.PatchOf(1)[0] = 0x11;
  b.PatchOf(7)[399] = 0x77;
  // The header starts at 4 with size 40 (not assigned here), then width, height -10 as F6 FF FF
  // FF, one plane and the bit count as two-byte fields. 400 = 0x190 sits at 24. Patches are 400
  // bytes from 44, so the last byte of patch 7 is 44 + 6 * 400 + 399 = 2843.
  const Bytes expected =
      Layout(2844, {
                       {0, {0xEF, 0xBE, 0xAD, 0xDE}},
                       {4, {40, 0, 0, 0, 10, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0}},
                       {24, {0x90, 1, 0, 0}},
                       {44, {0x11}},
                       {2843, {0x77}},
                   });
  EXPECT_EQ(ToVector(b.Serialize()), expected);

  Bytes larger = expected;
  larger.resize(4096, 0xAB);  // a view may be larger than the block
  // Parse reads the first 2844 bytes and ignores the rest, unlike the records, which need an exact
  // size; one byte short is refused.
  const auto parsed = PatchBlock::Parse(larger);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Header, b.Header);
  EXPECT_EQ(parsed->PatchOf(7), b.PatchOf(7));
  EXPECT_FALSE(PatchBlock::Parse(Bytes(2843, 0)));
}

}  // namespace
}  // namespace emulink
