#include "desktop/private_temp_folder.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "base/diagnostics.h"
#include "base/utf8_path.h"

namespace zelk {

PrivateTempFolder::~PrivateTempFolder() {
    if (path_.empty()) return;
    // Processes of a stopped helper program may still be ending and holding or writing files.
    std::error_code error;
    for (int attempt = 0; attempt < 20; ++attempt) {
        error.clear();
        std::filesystem::remove_all(path_, error);
        if (!error) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    diagnostic("[export] ", "Cannot remove the temporary folder " + utf8_from_path(path_) + ": " + error.message());
}

}  // namespace zelk
