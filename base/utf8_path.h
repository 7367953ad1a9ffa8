#pragma once
// Paths and UTF-8 text. Our code holds every text, paths included, as UTF-8. A path built
// from a plain std::string takes its bytes as they are on Linux, but on Windows reads them
// in the ANSI code page; these two conversions are UTF-8 on every system.
#include <filesystem>
#include <string>
#include <string_view>

namespace zelk {

std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace zelk
