#include "store/store_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/json_file.h"
#include "store/storage_dir.h"

namespace zelk {
namespace {

std::string compact_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

}  // namespace

std::optional<nlohmann::ordered_json> StoreFile::load() {
    std::error_code error;
    if (!std::filesystem::exists(path_, error) && !error) return std::nullopt;
    const auto text = read_whole_file(path_);
    if (!text) {
        reject(std::string("cannot be read: ") + std::strerror(errno));
        return std::nullopt;
    }
    try {
        return nlohmann::ordered_json::parse(*text);
    } catch (const nlohmann::json::exception& parse_error) {
        reject(std::string("is not valid JSON: ") + parse_error.what());
        return std::nullopt;
    }
}

void StoreFile::reject(std::string_view reason) {
    unusable_ = true;
    std::fprintf(stderr, "[store] %s %s; starting without it, it will be moved aside before the next save\n",
                 path_.c_str(), one_line(reason).c_str());
}

bool StoreFile::set_aside_unusable_file() {
    const std::string base = path_.string() + ".unreadable-" + compact_time();
    std::filesystem::path target = base;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(target, error); ++n) target = base + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), target.c_str()) == 0) {
        set_aside_to_ = target;
        return true;
    }
    if (errno == ENOENT) return true;  // gone meanwhile: nothing left to keep
    if (!set_aside_failure_reported_) {
        set_aside_failure_reported_ = true;
        std::fprintf(stderr, "[store] cannot move %s aside (%s); not overwriting it\n", path_.c_str(),
                     std::strerror(errno));
    }
    return false;
}

bool StoreFile::save(std::span<const std::string_view> pieces) {
    ensure_private_dir(path_.parent_path());
    if (unusable_) {
        if (!set_aside_unusable_file()) return false;
        unusable_ = false;
    }
    return write_file_atomically(path_, pieces);
}

}  // namespace zelk
