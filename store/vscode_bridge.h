#pragma once
// The editor's own tool auto-approve switch, edited in its user settings file.
#include <filesystem>
#include <string>
#include <string_view>

namespace zelk {

std::string _get_vscode_settings_path();
std::string _strip_json_comments(std::string_view text);
bool _read_vscode_auto_approve();
bool _write_vscode_auto_approve(bool enabled);

// The folder that holds the editor's per-user folder when APPDATA is unset; empty on
// systems where only APPDATA counts.
std::filesystem::path editor_config_dir_without_appdata();

}  // namespace zelk
