#include "store/vscode_bridge.h"

#include "base/environment.h"
#include "base/utf8_path.h"
#include "store/storage_dir.h"

namespace zelk {

std::filesystem::path editor_config_dir_without_appdata() {
    const std::filesystem::path home = home_dir();
#if defined(__APPLE__)
    if (!home.empty()) return home / "Library" / "Application Support";
#else
    if (const auto config = nonempty_environment_value("XDG_CONFIG_HOME")) return path_from_utf8(*config);
    if (!home.empty()) return home / ".config";
#endif
    return {};
}

}  // namespace zelk
