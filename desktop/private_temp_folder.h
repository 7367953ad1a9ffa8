#pragma once
// A folder for one job's temporary files: a fresh folder of an unpredictable name that only
// this user can enter, in the system's temporary folder (TMPDIR, else /tmp; on Windows the
// user's TEMP). It is removed with all it holds when the object goes.
#include <filesystem>
#include <string>

namespace zelk {

class PrivateTempFolder {
public:
    PrivateTempFolder();  // on failure path() is empty and error() tells why
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::filesystem::path path_;
    std::string error_;
};

}  // namespace zelk
