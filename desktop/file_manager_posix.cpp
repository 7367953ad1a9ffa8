#include "desktop/file_manager.h"

#include <string>

#include "base/child_process.h"
#include "base/diagnostics.h"
#include "base/percent_encoding.h"

namespace zelk {
namespace {

// Asks over D-Bus; empty when the file manager took the request, else why not.
std::string show_items(const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const auto gdbus = find_program("gdbus");
    if (!gdbus) return "gdbus was not found on PATH";
    // The address is percent-encoded, so it holds no quote that could end the string literal.
    const ChildOutcome outcome = run_child({
        .program = *gdbus,
        .args = {"call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                 "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
                 "['" + file_url(file.string()) + "']", ""},
        .time_limit = limit,
    });
    return outcome.exited_with(0) ? std::string() : outcome.describe("gdbus");
}

}  // namespace

void show_in_file_manager(const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const std::string bus_failure = show_items(file, limit);
    if (bus_failure.empty()) return;
    std::string open_failure = "xdg-open was not found on PATH";
    if (const auto opener = find_program("xdg-open")) {
        open_failure = start_detached(*opener, {file.parent_path().string()});
        if (open_failure.empty()) return;
        open_failure.insert(0, "xdg-open could not be started: ");
    }
    diagnostic("[export] ", "Cannot show the saved file: " + bus_failure + "; " + open_failure);
}

}  // namespace zelk
