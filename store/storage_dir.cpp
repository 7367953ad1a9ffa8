#include "store/storage_dir.h"

#include <cerrno>
#include <system_error>

#include "base/system_file.h"

namespace zelk {

// A portable installation ships (or its installer creates) a `data` folder beside
// the executable; its presence is what makes a run "packaged". Everything else,
// including development builds, keeps its files in the home directory.
std::filesystem::path choose_storage_dir(const std::filesystem::path& exe_dir, const std::filesystem::path& home) {
    std::error_code error;
    if (!exe_dir.empty() && std::filesystem::is_directory(exe_dir / "data", error)) return exe_dir / "data";
    return home / ".mcp-ai-zelk";
}

std::filesystem::path _get_storage_dir() { return choose_storage_dir(executable_dir(), home_dir()); }

void ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code error;
    if (std::filesystem::is_directory(dir, error)) return;
    // Missing folders above are made private too: the first of them is often the storage
    // folder itself, made on the way to one of its subfolders.
    if (dir.has_parent_path() && dir.parent_path() != dir) ensure_private_dir(dir.parent_path());
    if (!create_private_directory(dir) && errno != EEXIST) {
        throw std::filesystem::filesystem_error("cannot create storage directory", dir,
                                                std::error_code(errno, std::generic_category()));
    }
    if (!std::filesystem::is_directory(dir, error)) {
        throw std::filesystem::filesystem_error("storage path is not a directory", dir,
                                                std::make_error_code(std::errc::not_a_directory));
    }
}

}  // namespace zelk
