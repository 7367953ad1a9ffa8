#pragma once
// The desktop's Save-As dialog (zenity), asked for one file name.
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zelk {

struct FileFilter {
    std::string_view name;     // what the user reads, e.g. "HTML files (*.html)"
    std::string_view pattern;  // e.g. "*.html"
};

struct SaveChoice {
    enum class Kind { Chosen, Cancelled, Failed };
    Kind kind = Kind::Failed;
    std::filesystem::path path;  // Chosen: absolute
    std::string error;           // Failed: why, for the user
};

// Shows the dialog with `title`, the `filters` in order, and the file `proposed_name` in
// the user's documents folder (else the home folder), and waits at most `limit` for the answer.
SaveChoice ask_save_path(std::string_view title, std::span<const FileFilter> filters, std::string_view proposed_name,
                         std::chrono::milliseconds limit);

// The folder a new file is first proposed in: the user's documents folder when it exists,
// else the home folder; empty when neither is known.
std::filesystem::path documents_folder();

}  // namespace zelk
