#pragma once
// The channels between the front-end and the emulator, seen from either side: the names of the
// emulator's three mailslots and of the shared memory, the reports the emulator posts to the
// main window, and sending one record.
//
// The mailslots belong to the emulator; the front-end opens one for each record, writes the
// whole record as one message and closes it again. When no emulator runs the mailslot is
// missing and the record is lost, silently: the cabinet has nobody to tell.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/Mailslot.h"
#include "platform/SharedMemory.h"

namespace emulink {

constexpr std::string_view kKeyMailslot = "MAMEKEY";      // KeyMask, 4 bytes
constexpr std::string_view kCaptureMailslot = "MAMEINP";  // CaptureRecord, 216 bytes
constexpr std::string_view kOverlayMailslot = "MAMEDLG";  // OverlayRecord, 448 bytes
constexpr std::string_view kPatchMemory = "SHM";          // PatchBlock, 2844 bytes

// The class name of the front-end's main window, where the emulator posts its reports.
constexpr std::string_view kMainWindowClass = "TDbgFrm";

// WM_EMULATOREVENT reports (wParam, lParam). Any other wParam is loading progress: w of l.
constexpr std::uint32_t kEndReport = 1000;  // with lParam 1000: the emulator has ended
constexpr std::uint32_t kPlayer1Started = 2000;
constexpr std::uint32_t kPlayer2Started = 2001;

// Sends bytes as one message on mailslot name. False when it is missing or the write failed;
// the front-end's callers ignore that. Main thread or any one thread per opener.
bool SendRecord(platform::MailslotOpener& mailslots, std::string_view name,
                std::span<const std::uint8_t> bytes);

// Makes a view of a shared block; throws when it cannot.
using SharedBlockOpener = std::function<std::unique_ptr<platform::SharedBlock>()>;

// The front-end's view of "SHM": created when missing, attached to otherwise (a block left by
// an earlier run of the front-end is taken over).
std::unique_ptr<platform::SharedBlock> CreatePatchMemory();
// The emulator's view: "SHM" must already exist.
std::unique_ptr<platform::SharedMemory> OpenPatchMemory();

}  // namespace emulink
