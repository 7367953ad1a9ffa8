#include "store/vscode_bridge.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/environment.h"
#include "base/json_file.h"
#include "base/json_truthiness.h"
#include "base/system_line_ends.h"
#include "store/storage_dir.h"
#include "base/unicode_regex.h"
#include "base/utf8.h"
#include "base/utf8_path.h"

namespace zelk {
namespace {

constexpr const char* AUTO_APPROVE_KEY = "chat.tools.autoApprove";

std::mutex& write_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Any line-end convention reads as "\n"; the file is written with the system's.
std::string with_unix_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The file as UTF-8 text with "\n" line ends; nullopt when unreadable or not UTF-8.
std::optional<std::string> read_settings_text(const std::filesystem::path& path) {
    const auto bytes = read_whole_file(path);
    if (!bytes || !utf8::is_valid(*bytes)) return std::nullopt;
    return with_unix_line_ends(*bytes);
}

// The editor owns the file: keep its permissions and write through a symbolic link
// to the real file, so a linked settings file stays linked.
bool replace_settings_text(const std::filesystem::path& path, std::string_view text) {
    std::error_code error;
    std::filesystem::path target = path;
    auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read;
    if (std::filesystem::exists(path, error)) {
        target = std::filesystem::canonical(path, error);
        if (error) return false;
        mode = std::filesystem::status(target, error).permissions();
        if (error) return false;
    }
    return write_file_atomically(target, with_system_line_ends(text), mode);
}

// The editor reads its settings as JSON with comments and trailing commas. Comments are
// gone by the time this runs; a comma is dropped where only white space separates it from
// the end of its object or array.
std::string without_trailing_commas(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') in_string = true;
        if (c == ',') {
            const std::size_t next = text.find_first_not_of(" \t\n\r", i + 1);
            if (next != std::string_view::npos && (text[next] == '}' || text[next] == ']')) continue;
        }
        out += c;
    }
    return out;
}

// The settings as the editor reads them; nullopt when the text is not JSON with comments.
// A NUL byte is refused outright: the JSON reader would take it for the end of the text and
// read a file with garbage after it as a clean one.
std::optional<nlohmann::ordered_json> parse_settings(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    auto parsed = nlohmann::ordered_json::parse(without_trailing_commas(_strip_json_comments(text)), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// Where the top-level object of a settings text closes, skipping strings and comments.
struct ObjectEnd {
    std::size_t brace = 0;       // offset of the closing '}'
    bool after_separator = false;  // the last thing before it is '{' or ','
};

std::optional<ObjectEnd> top_level_object_end(std::string_view text) {
    int depth = 0;
    char last = 0;  // the last character outside strings, comments and white space
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string_view::npos) return std::nullopt;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string_view::npos) return std::nullopt;
            ++i;
            continue;
        }
        if (depth == 0 && c != '{') return std::nullopt;  // not an object at the top
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            if (i >= text.size()) return std::nullopt;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return ObjectEnd{i, last == '{' || last == ','};
        }
        last = c;
    }
    return std::nullopt;
}

// The text with the member added as the top-level object's last member; empty when the
// text has no top-level object to add it to.
std::string with_member_appended(std::string_view text, std::string_view value) {
    const auto end = top_level_object_end(text);
    if (!end) return {};
    std::string out(text.substr(0, end->brace));
    if (!end->after_separator) out += ',';
    out += "\n    \"";
    out += AUTO_APPROVE_KEY;
    out += "\": ";
    out += value;
    out += '\n';
    out += text.substr(end->brace);
    return out;
}

// A new text may replace the file only when the editor would read the switch as asked from
// it and every other setting as it read them before.
bool reads_as_asked(const nlohmann::ordered_json& before, std::string_view candidate, bool enabled) {
    auto after = parse_settings(candidate);
    if (!after || !after->is_object()) return false;
    const auto member = after->find(AUTO_APPROVE_KEY);
    if (member == after->end() || json_is_truthy(*member) != enabled) return false;
    auto rest_before = before;
    rest_before.erase(AUTO_APPROVE_KEY);
    after->erase(AUTO_APPROVE_KEY);
    return *after == rest_before;
}

}  // namespace

std::string _get_vscode_settings_path() {
    std::filesystem::path base;
    if (const auto appdata = nonempty_environment_value("APPDATA")) {
        base = path_from_utf8(*appdata);
    } else {
        base = editor_config_dir_without_appdata();
    }
    if (base.empty()) return {};
    return utf8_from_path(base / "Code" / "User" / "settings.json");
}

std::string _strip_json_comments(std::string_view text) {
    // A string is kept whole so that comment markers inside it survive; a lone
    // quote starts no string, and an unclosed "/*" stays in the text. The string's
    // repetition is possessive only to bound backtracking; it matches the same.
    static const UnicodeRegex comments(R"re(("(?:[^"\\]++|\\.)*+")|//.*|/\*(?s:.*?)\*/)re");
    return comments.replace_all(text, [](const UnicodeRegex::Match& match) {
        return std::string(match.has(1) ? match.group(1) : std::string_view{});
    });
}

bool _read_vscode_auto_approve() {
    try {
        const std::filesystem::path path = path_from_utf8(_get_vscode_settings_path());
        std::error_code error;
        if (path.empty() || !std::filesystem::exists(path, error)) return false;
        const auto text = read_settings_text(path);
        if (!text) return false;
        const auto settings = parse_settings(*text);
        if (!settings || !settings->is_object()) return false;
        const auto member = settings->find(AUTO_APPROVE_KEY);
        return member != settings->end() && json_is_truthy(*member);
    } catch (const std::exception&) {
        return false;
    }
}

bool _write_vscode_auto_approve(bool enabled) {
    try {
        const std::filesystem::path path = path_from_utf8(_get_vscode_settings_path());
        if (path.empty()) return false;
        std::lock_guard lock(write_mutex());
        std::error_code error;
        std::string text = "{}";
        if (std::filesystem::exists(path, error)) {
            auto existing = read_settings_text(path);
            if (!existing) return false;
            text = std::move(*existing);
        }
        const auto before = parse_settings(text);
        if (!before || !before->is_object()) return false;  // nothing the editor could read
        const std::string value = enabled ? "true" : "false";
        // Every occurrence is switched in place, commented-out ones included. Where that alone
        // does not give the editor the switch (the member was only in a comment or a language
        // block), the member is added to the top-level object as well.
        static const UnicodeRegex member(R"re(("chat\.tools\.autoApprove"\s*:\s*)(?:true|false))re");
        bool replaced = false;
        const std::string switched = member.replace_all(text, [&](const UnicodeRegex::Match& match) {
            replaced = true;
            return std::string(match.group(1)) + value;
        });
        std::vector<std::string> candidates;
        if (replaced) candidates.push_back(switched);
        candidates.push_back(with_member_appended(switched, value));
        if (replaced) candidates.push_back(with_member_appended(text, value));
        for (const std::string& candidate : candidates) {
            if (!candidate.empty() && reads_as_asked(*before, candidate, enabled))
                return replace_settings_text(path, candidate);
        }
        return false;  // the file stays as it was
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zelk
