#include "store/vscode_bridge.h"

namespace zelk {

// APPDATA is where the editor's folder lies on Windows: without it the bridge is inert.
std::filesystem::path editor_config_dir_without_appdata() { return {}; }

}  // namespace zelk
