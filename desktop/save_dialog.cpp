#include "desktop/save_dialog.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "base/child_process.h"
#include "base/json_file.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The display named for the dialog, for messages.
std::string display_name() {
    const std::string x = environment("DISPLAY");
    return x.empty() ? environment("WAYLAND_DISPLAY") : x;
}

// XDG_DOCUMENTS_DIR from the user's user-dirs.dirs: "$HOME/..." or an absolute path.
fs::path configured_documents_folder(const fs::path& home) {
    fs::path config = environment("XDG_CONFIG_HOME");
    if (!config.is_absolute()) config = home / ".config";
    const auto text = read_whole_file(config / "user-dirs.dirs");
    if (!text) return {};
    std::istringstream lines(*text);
    constexpr std::string_view KEY = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(KEY) || !line.ends_with('"')) continue;
        std::string value = line.substr(KEY.size(), line.size() - KEY.size() - 1);
        if (value.starts_with("$HOME/")) return home / value.substr(6);
        return value.starts_with('/') ? fs::path(value) : fs::path();
    }
    return {};
}

// Byte-wise, so a file name that is not UTF-8 comes back as the system spelled it.
std::string_view trim_line_space(std::string_view text) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    const std::size_t begin = text.find_first_not_of(SPACE);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(SPACE) + 1 - begin);
}

}  // namespace

fs::path documents_folder() {
    const fs::path home = environment("HOME");
    if (!home.is_absolute()) return {};
    std::error_code error;
    for (const fs::path& candidate : {configured_documents_folder(home), home / "Documents"}) {
        if (!candidate.empty() && fs::is_directory(candidate, error)) return candidate;
    }
    return home;
}

SaveChoice ask_save_path(std::string_view title, std::span<const FileFilter> filters, std::string_view proposed_name,
                         std::chrono::milliseconds limit) {
    SaveChoice choice;
    if (display_name().empty()) {
        choice.error = "no graphical display to show the save dialog on (DISPLAY and WAYLAND_DISPLAY are not set)";
        return choice;
    }
    const auto zenity = find_program("zenity");
    if (!zenity) {
        choice.error = "the save dialog program zenity was not found on PATH";
        return choice;
    }
    std::vector<std::string> args{"--file-selection", "--save", "--confirm-overwrite", "--title=" + std::string(title),
                                  "--filename=" + (documents_folder() / proposed_name).string()};
    for (const FileFilter& filter : filters)
        args.push_back("--file-filter=" + std::string(filter.name) + " | " + std::string(filter.pattern));
    const ChildOutcome outcome = run_child({
        .program = *zenity,
        .args = std::move(args),
        .time_limit = limit,
        .capture_stdout = true,
        .capture_stderr = true,
    });
    const std::string_view answer = trim_line_space(outcome.stdout_text);
    // zenity ends with status 1, like a cancel, when it cannot reach the display; only
    // the toolkit's warning tells the two apart.
    if (outcome.exited_with(1) && outcome.stderr_text.find("cannot open display") != std::string::npos) {
        choice.error = "zenity cannot open the display " + display_name();
    } else if (answer.empty() && (outcome.exited_with(0) || outcome.exited_with(1))) {
        choice.kind = SaveChoice::Kind::Cancelled;
    } else if (!outcome.exited_with(0)) {
        choice.error = outcome.describe("zenity");
    } else if (!answer.starts_with('/')) {
        choice.error = "zenity answered a path that is not absolute";
    } else {
        choice.kind = SaveChoice::Kind::Chosen;
        choice.path = answer;
    }
    return choice;
}

}  // namespace zelk
