#include "desktop/private_temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

#include "base/environment.h"

namespace zelk {

PrivateTempFolder::PrivateTempFolder() {
    const std::string tmpdir = environment_value("TMPDIR").value_or("");
    const std::filesystem::path base = tmpdir.starts_with('/') ? tmpdir : "/tmp";
    // mkdtemp: mode 0700 and a name nobody can take first.
    std::string pattern = (base / "zelk-export-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
        path_ = pattern;
    } else {
        error_ = "cannot create a temporary folder in " + base.string() + ": " + std::system_category().message(errno);
    }
}

}  // namespace zelk
