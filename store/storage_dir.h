#pragma once
#include <filesystem>

namespace zelk {

// The storage directory: `data` beside the executable of a portable installation,
// else .mcp-ai-zelk in the home folder (created lazily, owner-only).
std::filesystem::path _get_storage_dir();
// The rule behind it, for a given executable folder and home directory.
std::filesystem::path choose_storage_dir(const std::filesystem::path& exe_dir, const std::filesystem::path& home);
// The user's home folder: HOME, else the account's home directory; on Windows USERPROFILE,
// else the profile folder the system gives. Empty when none is known.
std::filesystem::path home_dir();
// The folder that holds the running executable; empty when unknown.
std::filesystem::path executable_dir();

// Creates the directory (and parents) owner-only (mode 0700 where the system has modes)
// when missing. Throws on failure.
void ensure_private_dir(const std::filesystem::path& dir);

}  // namespace zelk
