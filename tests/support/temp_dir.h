#pragma once
// Scratch directories and environment overrides for the tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/environment.h"

namespace zelk::testing {

class TempDir {
public:
    TempDir() {
        // A new folder of a random name, made by us alone (create_directory fails on an
        // existing one), owner-only as the store wants its folders.
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "zelk-store-%012llx",
                          static_cast<unsigned long long>(random() & 0xffffffffffffULL));
            const auto candidate = std::filesystem::temp_directory_path() / name;
            if (std::filesystem::create_directory(candidate)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a scratch folder");
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, removes) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        old_ = environment_value(name_.c_str());
        if (value) {
            set_environment_value(name_.c_str(), *value);
        } else {
            unset_environment_value(name_.c_str());
        }
    }
    ~ScopedEnv() {
        if (old_) {
            set_environment_value(name_.c_str(), *old_);
        } else {
            unset_environment_value(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// fopen of a path on every system (Windows opens its paths by their wide names).
inline FILE* open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    return ::_wfopen(path.c_str(), std::wstring(mode, mode + std::strlen(mode)).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

inline std::string read_text(const std::filesystem::path& path) {
    std::string content;
    if (FILE* file = open_file(path, "rb")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, got);
        std::fclose(file);
    }
    return content;
}

inline void write_text(const std::filesystem::path& path, const std::string& content) {
    FILE* file = open_file(path, "wb");
    if (!file) throw std::runtime_error("cannot write " + path.string());
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

// Makes `file`'s folder hold only `file`, with `content`.
inline void reset_to_single_file(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    write_text(file, content);
}

inline std::vector<std::filesystem::path> files_starting_with(const std::filesystem::path& dir,
                                                              const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

inline unsigned mode_of(const std::filesystem::path& path) {
    return static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::mask);
}

}  // namespace zelk::testing
