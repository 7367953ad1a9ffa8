#include "desktop/file_manager.h"

#include <string>

#include "base/child_process.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "base/utf8_path.h"

namespace zelk {

void show_in_file_manager(const std::filesystem::path& file, std::chrono::milliseconds) {
    std::optional<std::filesystem::path> explorer = find_program("explorer.exe");
    if (!explorer) {
        if (const auto windows = nonempty_environment_value("SystemRoot"))
            explorer = path_from_utf8(*windows) / "explorer.exe";
    }
    if (!explorer) {
        diagnostic("[export] ", "Cannot show the saved file: explorer.exe was not found");
        return;
    }
    if (const std::string failure = start_detached(*explorer, {"/select,", utf8_from_path(file)}); !failure.empty())
        diagnostic("[export] ", "Cannot show the saved file: explorer.exe could not be started: " + failure);
}

}  // namespace zelk
