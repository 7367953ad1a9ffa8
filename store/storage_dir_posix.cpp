#include "store/storage_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "base/environment.h"

namespace zelk {

std::filesystem::path executable_dir() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : exe.parent_path();
}

std::filesystem::path home_dir() {
    if (const auto home = nonempty_environment_value("HOME")) return *home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace zelk
