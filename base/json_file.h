#pragma once
// Reading and atomically replacing the JSON files we own.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/mapped_file.h"

namespace zelk {

// Two-space indent, non-ASCII as itself, invalid UTF-8 replaced, no final newline.
std::string dump_pretty(const nlohmann::ordered_json& value);
// One line, ", " and ": " separators, non-ASCII as itself unless ascii_only.
std::string dump_line(const nlohmann::ordered_json& value, bool ascii_only = false);
// Appends `text` as a JSON string exactly as dump_line writes it, without copying the text
// into a JSON value first when it is valid UTF-8.
void append_json_string(std::string_view text, std::string& out);
// dump_line of the object made of `head`'s members, then `key` with `text`, then `tail`'s
// members; the text (maybe hundreds of megabytes) is escaped straight into the line.
std::string dump_line_with_text(const nlohmann::ordered_json& head, std::string_view key, std::string_view text,
                                const nlohmann::ordered_json& tail);
// Compact one-line form ("," and ":") with non-ASCII as itself.
std::string dump_compact(const nlohmann::ordered_json& value);

// Writes a temporary file beside `path` (mode 0600), flushes it to the disk and moves it
// over `path`. Returns false (leaving the old file untouched) on any failure, with errno
// telling why; the temporary file is gone then, also when a piece's writer throws.
bool write_file_atomically(const std::filesystem::path& path, std::string_view content);
// The same with the given permissions for the new file.
bool write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           std::filesystem::perms mode);
// The same for content given in pieces, written in order without joining them first.
bool write_file_atomically(const std::filesystem::path& path, std::span<const std::string_view> pieces,
                           std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write);
// The same (mode 0600) where some pieces lie in mapped files: those are copied from the
// files by the kernel where the system can, a run of pieces that follow each other in one
// file at once, so that a large file rewritten mostly from its old version is never read
// through memory.
bool write_file_atomically(const std::filesystem::path& path, std::span<const std::string_view> pieces,
                           std::span<const MappedFile* const> sources);

// A piece of a file: either its text, or a function that writes it through `out` (a value
// serialised straight into the file, never held whole as text). After the write, `written`
// holds how many bytes the function wrote.
struct FilePiece {
    using Writer = std::function<void(nlohmann::detail::output_adapter_protocol<char>& out)>;
    std::string_view text;
    Writer write;
    std::size_t written = 0;
};
// As above (mode 0600, pieces in mapped files copied from them), with streamed pieces.
bool write_file_atomically(const std::filesystem::path& path, std::span<FilePiece> pieces,
                           std::span<const MappedFile* const> sources);

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace zelk
