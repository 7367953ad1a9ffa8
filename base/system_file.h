#pragma once
// Files opened, written and replaced through C run-time descriptors, named by paths that
// hold UTF-8 on every system (Windows opens them by their wide names). Descriptors are not
// inherited by child processes. Failures give -1 or false with errno set, as the C calls do.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelk {

// Opens an existing file for reading. Other programs may still replace or remove it meanwhile.
int open_for_reading(const std::filesystem::path& path);
// Creates a file that must not exist yet (errno EEXIST when it does), open for writing, with
// `mode` where the system has modes.
int create_new_file(const std::filesystem::path& path, std::filesystem::perms mode);
// Up to `size` bytes: how many were read, 0 at the end of the file, -1 on failure.
std::ptrdiff_t read_some(int descriptor, char* buffer, std::size_t size);
// Some of the bytes: how many were written, -1 on failure.
std::ptrdiff_t write_some(int descriptor, const char* data, std::size_t size);
// Every piece, in order.
bool write_all(int descriptor, std::span<const std::string_view> pieces);
// What is left in the file, read to its end; nullopt on failure.
std::optional<std::string> read_to_end(int descriptor);
// Makes what was written durable on the disk.
bool flush_to_disk(int descriptor);
bool close_file(int descriptor);
// Moves `from` over `to` in one step: whoever opens `to` finds the old file or the new one.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);
bool remove_file(const std::filesystem::path& path);
// One folder (not its parents), owner-only where the system has modes; EEXIST when
// something of that name is there.
bool create_private_directory(const std::filesystem::path& path);
// Whether a file name may hold the byte on this system, the folder separators aside ('/'
// and, on Windows, '\\'). UTF-8 bytes outside ASCII are always allowed.
bool file_name_may_hold(char c);

}  // namespace zelk
