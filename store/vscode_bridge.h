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

// What differs by system: the folder that holds the editor's per-user folder when APPDATA is
// unset (empty where only APPDATA counts), and the line end the rewritten file takes.
std::filesystem::path editor_config_dir_without_appdata();
std::string_view settings_line_end();

}  // namespace zelk
