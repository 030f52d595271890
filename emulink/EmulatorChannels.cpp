// Sending records and opening the patch memory. See EmulatorChannels.h.

#include "emulink/EmulatorChannels.h"

#include <string>

#include "emulink/Records.h"

namespace emulink {

// Opens the mailslot afresh for each record and writes it as one message. The result is true only
// when every byte went out, so a short write counts as a failure, just as a missing mailslot does.
bool SendRecord(platform::MailslotOpener& mailslots, std::string_view name,
                std::span<const std::uint8_t> bytes) {
  std::unique_ptr<platform::MailslotSink> slot = mailslots.OpenExisting(std::string(name));
  if (!slot) return false;  // no emulator: the record is lost
  return slot->Write(bytes) == bytes.size();
}

std::unique_ptr<platform::SharedBlock> CreatePatchMemory() {
  // CreateOrOpen at PatchBlock::kSize, so the front-end gets the same block whether or not it
  // already existed.
  return std::make_unique<platform::SharedMemory>(std::string(kPatchMemory), PatchBlock::kSize,
                                                  platform::SharedMemory::Access::CreateOrOpen);
}

std::unique_ptr<platform::SharedMemory> OpenPatchMemory() {
  // OpenExisting: unlike CreatePatchMemory, this never makes the block.
  return std::make_unique<platform::SharedMemory>(std::string(kPatchMemory), PatchBlock::kSize,
                                                  platform::SharedMemory::Access::OpenExisting);
}

}  // namespace emulink
