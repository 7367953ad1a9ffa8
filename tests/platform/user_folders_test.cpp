// Where the program keeps its files and finds the editor's, from the user's environment:
// folders whose names are not in the system's code page, and the system's line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "base/utf8_path.h"
#include "store/settings_manager.h"
#include "store/storage_dir.h"
#include "store/vscode_bridge.h"
#include "support/temp_dir.h"
#include "web/feedback_intake.h"

namespace zelk {
namespace {

#ifdef _WIN32
constexpr bool ON_WINDOWS = true;
#else
constexpr bool ON_WINDOWS = false;
#endif

TEST(UserFolders, TheStorageFolderLiesInTheHomeFolderWhateverItsName) {
    testing::TempDir dir;
    const auto home = dir.path() / path_from_utf8("用户 Zoë");
    std::filesystem::create_directory(home);
    // The home folder as each system names it.
    const testing::ScopedEnv home_env("HOME", utf8_from_path(home));
    const testing::ScopedEnv profile_env("USERPROFILE", utf8_from_path(home));
    EXPECT_EQ(home_dir(), home);
    const auto storage = _get_storage_dir();
    ASSERT_EQ(storage, home / ".mcp-ai-zelk") << "the test program has no data folder beside it";
    EXPECT_FALSE(std::filesystem::exists(storage)) << "made by the first write, not by asking";

    SettingsManager settings(storage);
    ASSERT_TRUE(settings.update({{"font_size", 16}}));
    EXPECT_EQ(nlohmann::json::parse(testing::read_text(storage / "settings.json"))["font_size"], 16);
    if (!ON_WINDOWS) EXPECT_EQ(testing::mode_of(storage), 0700u);
    EXPECT_EQ(SettingsManager(storage).get("font_size", 0), 16) << "read back from the file";
}

TEST(UserFolders, TheEditorSettingsLieUnderAppdataAndAreWrittenWithTheSystemsLineEnds) {
    testing::TempDir dir;
    const auto appdata = dir.path() / path_from_utf8("漫游 AppData");
    const auto settings = appdata / "Code" / "User" / "settings.json";
    {
        const testing::ScopedEnv unset("APPDATA", std::nullopt);
        const testing::ScopedEnv no_config("XDG_CONFIG_HOME", std::nullopt);
        const testing::ScopedEnv no_home("HOME", std::nullopt);
        if (ON_WINDOWS) EXPECT_EQ(_get_vscode_settings_path(), "") << "inert without APPDATA";
    }
    const testing::ScopedEnv appdata_env("APPDATA", utf8_from_path(appdata));
    EXPECT_EQ(path_from_utf8(_get_vscode_settings_path()), settings);

    std::filesystem::create_directories(settings.parent_path());
    testing::write_text(settings, "{\r\n    \"editor.fontSize\": 13 // 字号\r\n}\n");
    ASSERT_TRUE(_write_vscode_auto_approve(true));
    const std::string line_end = ON_WINDOWS ? "\r\n" : "\n";
    EXPECT_EQ(testing::read_text(settings), "{" + line_end + "    \"editor.fontSize\": 13 // 字号" + line_end + "," +
                                                line_end + "    \"chat.tools.autoApprove\": true" + line_end + "}" +
                                                line_end);
    EXPECT_TRUE(_read_vscode_auto_approve());
    ASSERT_TRUE(_write_vscode_auto_approve(false));
    EXPECT_FALSE(_read_vscode_auto_approve());
}

TEST(UploadedFileNames, AnAttachmentIsStoredUnderThePathItIsReportedBy) {
    testing::TempDir dir;
    // A name in no code page, names with characters some systems allow in no file name, and
    // one that tries to leave the folder.
    const std::string names[] = {"报告 🚀.txt", "a:b?.txt", "q\"<x>|*.txt", "..\\..\\up.txt"};
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const std::string& name : names) files.push_back({{"name", name}, {"data", "aGk="}, {"mimeType", "text/plain"}});
    std::vector<std::string> unsaved;
    const auto saved = _save_uploaded_files(dir.path() / "uploads", files, &unsaved);
    EXPECT_EQ(unsaved, std::vector<std::string>{});
    ASSERT_EQ(saved.size(), std::size(names));
    std::vector<std::filesystem::path> reported;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(saved[i].name, names[i]);
        const auto path = path_from_utf8(saved[i].path);
        EXPECT_EQ(path.parent_path(), std::filesystem::absolute(dir.path() / "uploads")) << saved[i].path;
        EXPECT_EQ(testing::read_text(path), "hi") << saved[i].path;
        reported.push_back(path.filename());
    }
    // Each is a file of its own in the folder, under the reported name (not a stream inside
    // another file, not a name the system shortened).
    std::vector<std::filesystem::path> listed;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "uploads"))
        listed.push_back(entry.path().filename());
    std::sort(listed.begin(), listed.end());
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(listed, reported);
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(),
                            [](const auto& name) { return utf8_from_path(name).ends_with("_报告 🚀.txt"); }));
}

}  // namespace
}  // namespace zelk
