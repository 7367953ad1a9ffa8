#pragma once
// A log file only its owner may read: it names the storage folder.
#include <filesystem>
#include <string>

namespace zelk {

// Writes the lines to the log, replacing it (`from_the_start`) or after what it holds. A
// failure is ignored: the program never depends on its log.
void write_owner_only_log(const std::filesystem::path& file, const std::string& lines, bool from_the_start);

}  // namespace zelk
