#pragma once
// The desktop's Save-As dialog, asked for one file name: zenity on Linux, the Windows Forms
// dialog of a hidden PowerShell on Windows.
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zelk {

struct FileFilter {
    std::string_view name;     // what the user reads, e.g. "HTML files (*.html)"
    std::string_view pattern;  // e.g. "*.html"; "*" for every file
};

struct SaveChoice {
    enum class Kind { Chosen, Cancelled, Failed };
    Kind kind = Kind::Failed;
    std::filesystem::path path;  // Chosen: absolute
    std::string error;           // Failed: why, for the user

    static SaveChoice cancelled() { return {Kind::Cancelled, {}, {}}; }
    static SaveChoice failed(std::string error) { return {Kind::Failed, {}, std::move(error)}; }
};

// Shows the dialog with `title`, the `filters` in order, and the file `proposed_name` (on
// Linux in the user's documents folder, else the home folder), and waits at most `limit`
// for the answer.
SaveChoice ask_save_path(std::string_view title, std::span<const FileFilter> filters, std::string_view proposed_name,
                         std::chrono::milliseconds limit);

// What a dialog program that ended normally printed, as a choice: the text trimmed of white
// space at both ends; nothing is a cancel; else it must be an absolute path, read as UTF-8.
SaveChoice save_choice_from_answer(std::string_view output, std::string_view program_name);

}  // namespace zelk
