// Named shared memory and its mutex under a temporary runtime folder.

#include "platform/SharedMemory.h"

#include <fstream>

#include <gtest/gtest.h>

#include "emulink/EmulatorChannels.h"
#include "emulink/Records.h"
#include "tests/platform/TempDir.h"

namespace platform {
namespace {

using Access = SharedMemory::Access;
using Bytes = std::vector<std::uint8_t>;

// TempRoots points the runtime folder at a temporary one. The block is a file named after it under
// shm, with a second file for the mutex, and only the mapping that made the file reports Created.
TEST(SharedMemoryTest, TwoMappingsOfOneNameShareTheirBytes) {
  testing::TempRoots roots;
  SharedMemory frontEnd("SHM", 2844, Access::CreateOrOpen);
  SharedMemory emulator("SHM", 2844, Access::OpenExisting);
  EXPECT_TRUE(frontEnd.Created());
  EXPECT_FALSE(emulator.Created());
  EXPECT_EQ(std::filesystem::file_size(roots.runtime() / "shm" / "SHM"), 2844u);
  EXPECT_TRUE(std::filesystem::exists(roots.runtime() / "shm" / "SHM_SMMutex"));

  const Bytes written{1, 2, 3, 4};
  // The last four bytes, 2840 to 2843, are written through one mapping and read through the other.
  emulator.Write(2840, written);
  Bytes read(4);
  frontEnd.Read(2840, read);
  EXPECT_EQ(read, written);
  Bytes start(4);
  frontEnd.Read(0, start);
  EXPECT_EQ(start, Bytes(4, 0)) << "a new block is zero-filled";
}

TEST(SharedMemoryTest, AttachingToAnExistingBlockKeepsItsBytes) {
  testing::TempRoots roots;
  { SharedMemory("SHM", 16, Access::CreateOrOpen).Write(0, Bytes{9}); }
  SharedMemory again("SHM", 16, Access::CreateOrOpen);
  EXPECT_FALSE(again.Created());
  Bytes b(1);
  again.Read(0, b);
  EXPECT_EQ(b[0], 9);
}

TEST(SharedMemoryTest, OpeningOnlyNeedsABlockOfTheFullSize) {
  testing::TempRoots roots;
  EXPECT_THROW(SharedMemory("SHM", 2844, Access::OpenExisting), std::runtime_error);
  { SharedMemory small("SHM", 100, Access::CreateOrOpen); }
  EXPECT_THROW(SharedMemory("SHM", 2844, Access::OpenExisting), std::runtime_error)
      << "mapping past the end of the file would fault on access";
  // CreateOrOpen with a larger size grows the existing 100-byte file to 2844 bytes, after which
  // opening succeeds.
  SharedMemory grown("SHM", 2844, Access::CreateOrOpen);
  EXPECT_EQ(std::filesystem::file_size(roots.runtime() / "shm" / "SHM"), 2844u);
  EXPECT_NO_THROW(SharedMemory("SHM", 2844, Access::OpenExisting));
}

TEST(SharedMemoryTest, AccessOutsideTheBlockIsRefused) {
  testing::TempRoots roots;
  SharedMemory m("SHM", 8, Access::CreateOrOpen);
  Bytes four(4);
  // 5 + 4 passes the 8-byte end, an empty write at 9 starts past it, and SIZE_MAX plus 4 overflows
  // size_t yet must still be refused.
  EXPECT_THROW(m.Read(5, four), std::out_of_range);
  EXPECT_THROW(m.Write(9, Bytes{}), std::out_of_range);
  EXPECT_THROW(m.Read(SIZE_MAX, four), std::out_of_range);
  // Offset 4 with 4 bytes ends exactly at 8 and is allowed.
  EXPECT_NO_THROW(m.Read(4, four));
}

TEST(SharedMemoryTest, OnlyPlainNamesAndRealSizes) {
  testing::TempRoots roots;
  for (const char* bad : {"", ".", "..", "../SHM", "a/b"}) {
    EXPECT_THROW(SharedMemory(bad, 8, Access::CreateOrOpen), std::invalid_argument) << bad;
  }
  EXPECT_THROW(SharedMemory("SHM", 0, Access::CreateOrOpen), std::invalid_argument);
}

TEST(SharedMemoryTest, TheMutexIsHeldByOneOpenerAtATime) {
  testing::TempRoots roots;
  // Two mutex objects on one name exclude each other even within one process.
  SharedMemoryMutex a("SHM");
  SharedMemoryMutex b("SHM");
  EXPECT_TRUE(a.TryLock());
  EXPECT_FALSE(b.TryLock());
  a.Unlock();
  EXPECT_TRUE(b.TryLock());
  b.Unlock();
}

TEST(SharedMemoryTest, ThePatchMemoryOfTheFrontEndIsTheEmulatorsBlock) {
  testing::TempRoots roots;
  EXPECT_THROW(emulink::OpenPatchMemory(), std::runtime_error) << "the front-end creates it";
  auto frontEnd = emulink::CreatePatchMemory();
  auto emulator = emulink::OpenPatchMemory();
  EXPECT_EQ(frontEnd->Size(), emulink::PatchBlock::kSize);
  emulator->Write(emulink::PatchBlock::PatchOffset(7), Bytes{0x77});
  Bytes b(1);
  // 2444 is PatchOffset(7), that is 44 + 6 * 400.
  frontEnd->Read(2444, b);
  EXPECT_EQ(b[0], 0x77);
}

}  // namespace
}  // namespace platform
