#include "base/json_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>
#include <vector>

#include "base/descriptor_output.h"
#include "base/system_file.h"
#include "base/utf8.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;
constexpr auto REPLACE_INVALID = ordered_json::error_handler_t::replace;

std::string dump_scalar(const ordered_json& value, bool ascii_only) {
    return value.dump(-1, ' ', ascii_only, REPLACE_INVALID);
}

void append_line(const ordered_json& value, bool ascii_only, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            out += dump_scalar(ordered_json(it.key()), ascii_only);
            out += ": ";
            append_line(it.value(), ascii_only, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            append_line(item, ascii_only, out);
        }
        out += ']';
    } else {
        out += dump_scalar(value, ascii_only);
    }
}

bool write_pieces(int fd, std::span<const std::string_view> content, std::span<const MappedFile* const> sources) {
    std::vector<std::string_view> from_memory;
    for (std::size_t i = 0; i < content.size();) {
        const auto source = std::find_if(sources.begin(), sources.end(),
                                         [&](const MappedFile* file) { return file && file->holds(content[i]); });
        if (source == sources.end() || content[i].empty()) {
            from_memory.push_back(content[i++]);
            continue;
        }
        // Pieces that follow each other in the file are one copy.
        const char* const begin = content[i].data();
        const char* end = begin + content[i].size();
        for (++i; i < content.size() && content[i].data() == end && (*source)->holds(content[i]); ++i)
            end += content[i].size();
        if (!write_all(fd, from_memory)) return false;
        from_memory.clear();
        if (!(*source)->append_to(fd, std::string_view(begin, static_cast<std::size_t>(end - begin)))) return false;
    }
    return write_all(fd, from_memory);
}

// Text pieces as above; a streamed piece is serialised through a small buffer.
bool write_pieces(int fd, std::span<FilePiece> pieces, std::span<const MappedFile* const> sources) {
    std::vector<std::string_view> run;
    for (FilePiece& piece : pieces) {
        if (!piece.write) {
            run.push_back(piece.text);
            continue;
        }
        if (!write_pieces(fd, run, sources)) return false;
        run.clear();
        DescriptorOutput out(fd);
        piece.write(out);
        if (!out.flush()) {
            errno = out.error();
            return false;
        }
        piece.written = out.written();
    }
    return write_pieces(fd, run, sources);
}

}  // namespace

std::string dump_pretty(const ordered_json& value) { return value.dump(2, ' ', false, REPLACE_INVALID); }

std::string dump_line(const ordered_json& value, bool ascii_only) {
    std::string out;
    append_line(value, ascii_only, out);
    return out;
}

namespace {

// The library writes valid UTF-8 as it stands but for the ASCII characters it escapes;
// what it writes for each of those is asked of it once, so that a text is copied in runs.
const std::array<std::string, 128>& library_escapes() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> escapes;
        for (std::size_t c = 0; c < escapes.size(); ++c) {
            const std::string written = dump_scalar(ordered_json(std::string(1, static_cast<char>(c))), false);
            if (written.size() != 3) escapes[c] = written.substr(1, written.size() - 2);
        }
        return escapes;
    }();
    return table;
}

}  // namespace

void append_json_string(std::string_view text, std::string& out) {
    if (!utf8::is_valid(text)) {
        out += dump_scalar(ordered_json(std::string(text)), false);  // repaired as the serialiser does it
        return;
    }
    const auto& escapes = library_escapes();
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= escapes.size() || escapes[c].empty()) continue;
        out.append(text, plain_from, i - plain_from);
        out += escapes[c];
        plain_from = i + 1;
    }
    out.append(text, plain_from);
    out += '"';
}

std::string dump_line_with_text(const ordered_json& head, std::string_view key, std::string_view text,
                                const ordered_json& tail) {
    std::string line = dump_line(head);
    line.pop_back();  // its "}"
    const std::string rest = tail.empty() ? "}" : ", " + dump_line(tail).substr(1);
    line.reserve(line.size() + key.size() + text.size() + rest.size() + 16);
    if (!head.empty()) line += ", ";
    append_json_string(key, line);
    line += ": ";
    append_json_string(text, line);
    line += rest;
    return line;
}

std::string dump_compact(const ordered_json& value) { return dump_scalar(value, false); }

constexpr auto PRIVATE_FILE = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

static bool replace_atomically(const std::filesystem::path& path, std::filesystem::perms mode,
                               const std::function<bool(int fd)>& write_content);

bool write_file_atomically(const std::filesystem::path& path, std::string_view content) {
    return write_file_atomically(path, std::span(&content, 1), PRIVATE_FILE);
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           std::filesystem::perms mode) {
    return write_file_atomically(path, std::span(&content, 1), mode);
}

bool write_file_atomically(const std::filesystem::path& path, std::span<const std::string_view> pieces,
                           std::filesystem::perms mode) {
    return replace_atomically(path, mode, [&](int fd) { return write_pieces(fd, pieces, {}); });
}

bool write_file_atomically(const std::filesystem::path& path, std::span<const std::string_view> pieces,
                           std::span<const MappedFile* const> sources) {
    return replace_atomically(path, PRIVATE_FILE, [&](int fd) { return write_pieces(fd, pieces, sources); });
}

bool write_file_atomically(const std::filesystem::path& path, std::span<FilePiece> pieces,
                           std::span<const MappedFile* const> sources) {
    return replace_atomically(path, PRIVATE_FILE, [&](int fd) { return write_pieces(fd, pieces, sources); });
}

// A name for the temporary file beside `path`: ".name.tmp-" and six random characters.
static std::filesystem::path temporary_name_beside(const std::filesystem::path& path) {
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::filesystem::path name = ".";
    name += path.filename();
    name += ".tmp-";
    std::string suffix(6, ' ');
    for (char& c : suffix) c = LETTERS[random() % (sizeof LETTERS - 1)];
    name += suffix;
    return (path.has_parent_path() ? path.parent_path() : std::filesystem::path(".")) / name;
}

static bool replace_atomically(const std::filesystem::path& path, std::filesystem::perms mode,
                               const std::function<bool(int fd)>& write_content) {
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporary_name_beside(path);
        fd = create_new_file(temp, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // Until the rename the old file is untouched; a crash leaves only a stray temporary file.
    // A writer that throws leaves nothing behind either.
    struct Temporary {
        const std::filesystem::path& name;
        int fd;
        bool kept = false;
        ~Temporary() {
            if (kept) return;
            const int why = errno;
            if (fd >= 0) close_file(fd);
            remove_file(name);
            errno = why;
        }
    } temporary{temp, fd};
    bool ok = write_content(fd) && flush_to_disk(fd);
    temporary.fd = -1;
    ok = close_file(fd) && ok;
    if (ok && replace_file(temp, path)) temporary.kept = true;
    return temporary.kept;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = open_for_reading(path);
    if (fd < 0) return std::nullopt;
    auto content = read_to_end(fd);
    const int why = errno;
    close_file(fd);
    errno = why;
    return content;
}

}  // namespace zelk
