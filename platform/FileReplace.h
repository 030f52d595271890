#pragma once
// Whole-file writes that never leave half a file: the bytes go to a temporary file in the same
// folder, reach the disk, and the temporary file is renamed over the target.

#include <cstdint>
#include <filesystem>
#include <span>

namespace platform {

// Creates or replaces path with bytes. Throws std::runtime_error naming the file; the target is
// then unchanged. Any thread.
void ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace platform
