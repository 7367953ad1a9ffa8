#pragma once
// Pointing the user at a file they just saved.
#include <chrono>
#include <filesystem>

namespace zelk {

// Linux: asks the desktop's file manager (org.freedesktop.FileManager1.ShowItems on the
// session bus, waited for at most `limit`) to show the file selected; failing that, opens its
// folder with xdg-open without waiting. Windows: starts Explorer with the file selected,
// without waiting. Never fails its caller: what goes wrong is logged.
void show_in_file_manager(const std::filesystem::path& file, std::chrono::milliseconds limit);

}  // namespace zelk
