#include "store/vscode_bridge.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "base/json_file.h"
#include "base/json_truthiness.h"
#include "store/storage_dir.h"
#include "base/unicode_regex.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace zelk {
namespace {

constexpr const char* AUTO_APPROVE_KEY = "chat.tools.autoApprove";

std::mutex& write_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::string non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Any line-end convention reads as "\n".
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
    return write_file_atomically(target, text, mode);
}

std::string with_member_appended(std::string_view text, std::string_view value) {
    const std::size_t brace = text.rfind('}');
    if (brace == std::string_view::npos) return {};
    const std::u32string before = text::right_strip(utf8::decode(text.substr(0, brace)));
    const bool needs_comma = !before.empty() && before.back() != U'{' && before.back() != U',';
    std::string out(text.substr(0, brace));
    if (needs_comma) out += ',';
    out += "\n    \"";
    out += AUTO_APPROVE_KEY;
    out += "\": ";
    out += value;
    out += '\n';
    out += text.substr(brace);
    return out;
}

}  // namespace

std::string _get_vscode_settings_path() {
    std::filesystem::path base;
    if (const std::string appdata = non_empty_env("APPDATA"); !appdata.empty()) {
        base = appdata;
    } else {
        const std::filesystem::path home = home_dir();
#if defined(__APPLE__)
        if (!home.empty()) base = home / "Library" / "Application Support";
#else
        const std::string config = non_empty_env("XDG_CONFIG_HOME");
        if (!config.empty()) {
            base = config;
        } else if (!home.empty()) {
            base = home / ".config";
        }
#endif
    }
    if (base.empty()) return {};
    return (base / "Code" / "User" / "settings.json").string();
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
        const std::string path = _get_vscode_settings_path();
        std::error_code error;
        if (path.empty() || !std::filesystem::exists(path, error)) return false;
        const auto text = read_settings_text(path);
        if (!text) return false;
        const auto settings = nlohmann::ordered_json::parse(_strip_json_comments(*text));
        if (!settings.is_object()) return false;
        const auto member = settings.find(AUTO_APPROVE_KEY);
        return member != settings.end() && json_is_truthy(*member);
    } catch (const std::exception&) {
        return false;
    }
}

bool _write_vscode_auto_approve(bool enabled) {
    try {
        const std::string path = _get_vscode_settings_path();
        if (path.empty()) return false;
        std::lock_guard lock(write_mutex());
        std::error_code error;
        std::string text = "{}";
        if (std::filesystem::exists(path, error)) {
            auto existing = read_settings_text(path);
            if (!existing) return false;
            text = std::move(*existing);
        }
        const std::string value = enabled ? "true" : "false";
        // Every occurrence is switched in place, commented-out ones included.
        static const UnicodeRegex member(R"re(("chat\.tools\.autoApprove"\s*:\s*)(?:true|false))re");
        bool replaced = false;
        std::string updated = member.replace_all(text, [&](const UnicodeRegex::Match& match) {
            replaced = true;
            return std::string(match.group(1)) + value;
        });
        if (!replaced) {
            updated = with_member_appended(text, value);
            if (updated.empty()) return false;
        }
        return replace_settings_text(path, updated);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zelk
