#include "base/file_identity.h"

#include <sys/stat.h>

namespace zelk {
namespace {

FileIdentity identity_of(const struct stat& info) {
    return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace

FileIdentity file_identity_at(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return identity_of(info);
}

FileIdentity file_identity_of(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return {};
    return identity_of(info);
}

}  // namespace zelk
