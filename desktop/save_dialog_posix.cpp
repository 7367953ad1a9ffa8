#include "desktop/save_dialog.h"

#include <sstream>
#include <vector>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/json_file.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) { return environment_value(name).value_or(""); }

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

// The folder a new file is first proposed in: the user's documents folder when it exists,
// else the home folder; empty when neither is known.
fs::path documents_folder() {
    const fs::path home = environment("HOME");
    if (!home.is_absolute()) return {};
    std::error_code error;
    for (const fs::path& candidate : {configured_documents_folder(home), home / "Documents"}) {
        if (!candidate.empty() && fs::is_directory(candidate, error)) return candidate;
    }
    return home;
}

}  // namespace

SaveChoice ask_save_path(std::string_view title, std::span<const FileFilter> filters, std::string_view proposed_name,
                         std::chrono::milliseconds limit) {
    if (display_name().empty())
        return SaveChoice::failed(
            "no graphical display to show the save dialog on (DISPLAY and WAYLAND_DISPLAY are not set)");
    const auto zenity = find_program("zenity");
    if (!zenity) return SaveChoice::failed("the save dialog program zenity was not found on PATH");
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
    if (outcome.exited_with(0)) return save_choice_from_answer(outcome.stdout_text, "zenity");
    if (outcome.exited_with(1)) {
        // zenity ends with status 1, like a cancel, when it cannot reach the display; only
        // the toolkit's warning tells the two apart.
        if (outcome.stderr_text.find("cannot open display") != std::string::npos)
            return SaveChoice::failed("zenity cannot open the display " + display_name());
        SaveChoice choice = save_choice_from_answer(outcome.stdout_text, "zenity");
        if (choice.kind == SaveChoice::Kind::Cancelled) return choice;
    }
    return SaveChoice::failed(outcome.describe("zenity"));
}

}  // namespace zelk
