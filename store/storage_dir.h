#pragma once
#include <filesystem>

namespace zelk {

// The storage directory: `data` beside the executable of a portable installation,
// else ~/.mcp-ai-zelk (created lazily, 0700).
std::filesystem::path _get_storage_dir();
// The rule behind it, for a given executable folder and home directory.
std::filesystem::path choose_storage_dir(const std::filesystem::path& exe_dir, const std::filesystem::path& home);
// HOME, else the account's home directory; empty when neither is known.
std::filesystem::path home_dir();

// Creates the directory (and parents) with mode 0700 when missing. Throws on failure.
void ensure_private_dir(const std::filesystem::path& dir);

}  // namespace zelk
