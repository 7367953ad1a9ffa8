#pragma once
#include <filesystem>

namespace zelk {

// The storage directory: `data` beside the executable of a portable installation,
// else ~/.mcp-ai-zelk (created lazily, 0700).
std::filesystem::path _get_storage_dir();

// Creates the directory (and parents) with mode 0700 when missing. Throws on failure.
void ensure_private_dir(const std::filesystem::path& dir);

}  // namespace zelk
