// system.reg: reading and writing values of a key, what is kept, and atomic replacement.

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/InstanceLock.h"
#include "platform/Registry.h"

namespace {

using platform::CreateKey;
using platform::Registry;
using platform::RegistryKey;
using tvtest::ReadFile;
using tvtest::TempDir;
using tvtest::WriteFile;

// Reading must match this path without regard to case, since one test's file spells SOFTWARE in
// capitals.
constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\Software\\Quillon\\Krt";

// Opening with CreateKey::No neither succeeds nor creates the file. After Close, the file holds a
// REGEDIT4 header, a blank line, the bracketed key, the values in the order they were written and
// a closing blank line. Dwords are written as eight lowercase hex digits.
TEST(Registry, MissingKeyIsCreatedOnlyWhenAsked) {
  TempDir dir;
  Registry reg(dir.path() / "system.reg");
  EXPECT_FALSE(RegistryKey::Open(reg, kKey, CreateKey::No));
  EXPECT_FALSE(std::filesystem::exists(reg.File()));

  auto key = RegistryKey::Open(reg, kKey, CreateKey::Yes);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->ReadDword("Chipset"));
  key->WriteDword("Chipset", 3);
  key->WriteString("VideoStandard", "PAL");
  key->Close();
  EXPECT_EQ(ReadFile(reg.File()),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Krt]\n"
            "\"Chipset\"=dword:00000003\n\"VideoStandard\"=\"PAL\"\n\n");
  EXPECT_TRUE(RegistryKey::Open(reg, kKey, CreateKey::No));
}

TEST(Registry, ReadsValuesByTypeIgnoringCase) {
  TempDir dir;
  Registry reg(dir.path() / "system.reg");
  WriteFile(reg.File(),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\Krt]\r\n"
            "\"Chipset\"=dword:0000003c\r\n"
            "\"Big\"=DWORD:FFFFFFFF\r\n"
            "\"Text\"=\"a \\\"quoted\\\" back\\\\slash\"\r\n"
            "\"Empty\"=\"\"\r\n"
            "\"Short\"=dword:1f3\r\n"
            "\"TooLong\"=dword:123456789\r\n"
            "\"NotHex\"=dword:00zz0000\r\n"
            "\"NoDigits\"=dword:\r\n"
            "\"Binary\"=hex:01,02\r\n"
            "\"Unclosed\"=\"abc\r\n"
            "\"Trailing\"=\"abc\"x\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"Model\"=dword:00000011\r\n");
  auto key = RegistryKey::Open(reg, kKey, CreateKey::No);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadDword("chipset"), 60u);
  EXPECT_EQ(key->ReadDword("Big"), 0xFFFFFFFFu);
  EXPECT_EQ(key->ReadDword("Short"), 0x1F3u);
  EXPECT_EQ(key->ReadString("TEXT"), "a \"quoted\" back\\slash");
  EXPECT_EQ(key->ReadString("Empty"), "");
  for (const char* bad : {"TooLong", "NotHex", "NoDigits", "Binary", "Text", "Missing"}) {
    EXPECT_FALSE(key->ReadDword(bad)) << bad;
  }
  for (const char* bad : {"Chipset", "Binary", "Unclosed", "Trailing", "Missing"}) {
    EXPECT_FALSE(key->ReadString(bad)) << bad;
  }
  EXPECT_FALSE(key->ReadDword("Model")) << "a value of another key";
}

// A write replaces the value's line where it stands, keeping the file's spelling of the name, so
// writing "CHIPSET" updates "Chipset". Comments, hex values and blank lines inside the key are
// kept. A new name goes after the key's last value, before the blank line that ends the key. Other
// keys are left as they were, and a quote in a written string is escaped.
TEST(Registry, WritingKeepsEverythingElse) {
  TempDir dir;
  Registry reg(dir.path() / "system.reg");
  const std::string before =
      "REGEDIT4\n\n; a comment\n[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Krt]\n"
      "\"Chipset\"=dword:00000001\n\"Binary\"=hex:01,02\n\n\"Late\"=dword:00000002\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"Chipset\"=dword:00000009\n";
  WriteFile(reg.File(), before);
  auto key = RegistryKey::Open(reg, kKey, CreateKey::No);
  key->WriteDword("CHIPSET", 8);
  key->WriteDword("Late", 7);
  key->WriteString("New", "x\"y");
  key->Close();
  EXPECT_EQ(ReadFile(reg.File()),
            "REGEDIT4\n\n; a comment\n[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Krt]\n"
            "\"Chipset\"=dword:00000008\n\"Binary\"=hex:01,02\n\n\"Late\"=dword:00000007\n"
            "\"New\"=\"x\\\"y\"\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"Chipset\"=dword:00000009\n");
  auto again = RegistryKey::Open(reg, kKey, CreateKey::No);
  EXPECT_EQ(again->ReadString("new"), "x\"y");
}

// A second key is written and closed from another handle between mine's write and mine's Close.
// Both values must end up in the file, so Close has to merge with the file as it is now, not
// overwrite it with the copy read at Open.
TEST(Registry, CloseMergesWithWhatOthersWroteMeanwhile) {
  TempDir dir;
  Registry reg(dir.path() / "system.reg");
  auto mine = RegistryKey::Open(reg, kKey, CreateKey::Yes);
  mine->WriteDword("Chipset", 3);
  {
    auto other = RegistryKey::Open(reg, "HKEY_LOCAL_MACHINE\\Software\\Other", CreateKey::Yes);
    other->WriteDword("Kept", 1);
  }  // closed by its destructor
  mine->Close();
  auto other = RegistryKey::Open(reg, "HKEY_LOCAL_MACHINE\\Software\\Other", CreateKey::No);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->ReadDword("Kept"), 1u);
  EXPECT_EQ(RegistryKey::Open(reg, kKey, CreateKey::No)->ReadDword("Chipset"), 3u);
}

// When no value changed, Close writes nothing, so a file without a header and with a short dword
// form stays byte for byte as it was.
TEST(Registry, UnchangedKeyIsNotWritten) {
  TempDir dir;
  Registry reg(dir.path() / "system.reg");
  const std::string odd = "[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Krt]\n\"A\"=dword:1\n";
  WriteFile(reg.File(), odd);
  auto key = RegistryKey::Open(reg, kKey, CreateKey::Yes);
  EXPECT_EQ(key->ReadDword("A"), 1u);
  key->Close();
  EXPECT_EQ(ReadFile(reg.File()), odd);
}

// After a successful Close only system.reg is left in the folder. In a folder that does not exist,
// Open with CreateKey::Yes still succeeds, but Close throws runtime_error with the path in its
// text, and the first registry's file still holds A=1.
TEST(Registry, ReplacementIsAtomicAndFailuresAreReported) {
  TempDir dir;
  Registry reg(dir.path() / "system.reg");
  auto key = RegistryKey::Open(reg, kKey, CreateKey::Yes);
  key->WriteDword("A", 1);
  key->Close();
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(e.path().filename(), "system.reg");
  }
  EXPECT_EQ(files, 1) << "no temporary file left behind";

  // A folder that is not there cannot take the file; the old file is untouched meanwhile.
  Registry nowhere(dir.path() / "missing" / "system.reg");
  auto lost = RegistryKey::Open(nowhere, kKey, CreateKey::Yes);
  lost->WriteDword("A", 2);
  try {
    lost->Close();
    FAIL() << "no error for a missing folder";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + nowhere.File().string());
  }
  EXPECT_EQ(RegistryKey::Open(reg, kKey, CreateKey::No)->ReadDword("A"), 1u);
}

// While one lock holds the file, a second reports AlreadyHeld. Once both are destroyed, a new lock
// is acquired. A path in a missing folder gives Failed.
TEST(InstanceLock, OneHolderAtATime) {
  TempDir dir;
  const auto file = dir.path() / "KinescanWin";
  {
    platform::InstanceLock first(file);
    EXPECT_EQ(first.result(), platform::InstanceLock::Result::Acquired);
    platform::InstanceLock second(file);
    EXPECT_EQ(second.result(), platform::InstanceLock::Result::AlreadyHeld);
  }
  platform::InstanceLock again(file);
  EXPECT_EQ(again.result(), platform::InstanceLock::Result::Acquired);
  platform::InstanceLock nowhere(dir.path() / "missing" / "KinescanWin");
  EXPECT_EQ(nowhere.result(), platform::InstanceLock::Result::Failed);
}

}  // namespace
