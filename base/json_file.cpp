#include "base/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>
#include <system_error>

#include "base/descriptor_output.h"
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

bool write_views(int fd, std::span<const std::string_view> content) {
    std::vector<std::string_view> pieces(content.begin(), content.end());
    std::size_t next = 0;
    std::vector<iovec> batch;
    for (;;) {
        while (next < pieces.size() && pieces[next].empty()) ++next;
        if (next == pieces.size()) return true;
        batch.clear();
        for (std::size_t i = next; i < pieces.size() && batch.size() < 1024; ++i) {
            batch.push_back({const_cast<char*>(pieces[i].data()), pieces[i].size()});
        }
        const ssize_t written = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (auto left = static_cast<std::size_t>(written); left > 0; ++next) {
            const std::size_t taken = std::min(left, pieces[next].size());
            pieces[next].remove_prefix(taken);
            left -= taken;
            if (!pieces[next].empty()) break;
        }
    }
}

// Copies [begin, end) of the source's text from its file to the end of fd; falls back to
// writing from the mapping where the kernel cannot copy between these files.
bool copy_from_file(int fd, const MappedFile& source, std::string_view run) {
    off_t offset = source.offset_of(run);
    while (!run.empty()) {
        const ssize_t copied = ::copy_file_range(source.fd(), &offset, fd, nullptr, run.size(), 0);
        if (copied > 0) {
            run.remove_prefix(static_cast<std::size_t>(copied));
        } else if (copied < 0 && errno == EINTR) {
            continue;
        } else if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            return write_views(fd, std::span(&run, 1));
        } else {
            if (copied == 0) errno = EIO;  // the file is shorter than its mapping: changed under us
            return false;
        }
    }
    return true;
}

bool write_all(int fd, std::span<const std::string_view> content, std::span<const MappedFile* const> sources) {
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
        if (!write_views(fd, from_memory)) return false;
        from_memory.clear();
        if (!copy_from_file(fd, **source, std::string_view(begin, static_cast<std::size_t>(end - begin)))) return false;
    }
    return write_views(fd, from_memory);
}

// Text pieces as above; a streamed piece is serialised through a small buffer.
bool write_all(int fd, std::span<FilePiece> pieces, std::span<const MappedFile* const> sources) {
    std::vector<std::string_view> run;
    for (FilePiece& piece : pieces) {
        if (!piece.write) {
            run.push_back(piece.text);
            continue;
        }
        if (!write_all(fd, run, sources)) return false;
        run.clear();
        DescriptorOutput out(fd);
        piece.write(out);
        if (!out.flush()) {
            errno = out.error();
            return false;
        }
        piece.written = out.written();
    }
    return write_all(fd, run, sources);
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
    return replace_atomically(path, mode, [&](int fd) { return write_all(fd, pieces, {}); });
}

bool write_file_atomically(const std::filesystem::path& path, std::span<const std::string_view> pieces,
                           std::span<const MappedFile* const> sources) {
    return replace_atomically(path, PRIVATE_FILE, [&](int fd) { return write_all(fd, pieces, sources); });
}

bool write_file_atomically(const std::filesystem::path& path, std::span<FilePiece> pieces,
                           std::span<const MappedFile* const> sources) {
    return replace_atomically(path, PRIVATE_FILE, [&](int fd) { return write_all(fd, pieces, sources); });
}

static bool replace_atomically(const std::filesystem::path& path, std::filesystem::perms mode,
                               const std::function<bool(int fd)>& write_content) {
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    std::string temp_name = path.filename().string();
    temp_name.insert(0, 1, '.');
    temp_name += ".tmp-XXXXXX";
    std::string temp = (directory / temp_name).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) return false;
    const auto wanted = static_cast<mode_t>(mode & std::filesystem::perms::mask);
    bool ok = (wanted == (S_IRUSR | S_IWUSR) || ::fchmod(fd, wanted) == 0) && write_content(fd) &&
              ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // Until the rename the old file is untouched; a crash leaves only a stray temporary file.
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    const int why = errno;
    ::unlink(temp.c_str());
    errno = why;
    return false;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

}  // namespace zelk
