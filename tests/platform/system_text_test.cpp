// Texts that cross into the system (file names, environment variables) arrive there and
// come back as the same UTF-8, whatever the system's own encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/environment.h"
#include "base/utf8_path.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

const std::string WIDE_NAME = "报告 — Ärger 🚀.json";

TEST(SystemText, AFileNamedInUtf8IsFoundUnderTheSameName) {
    testing::TempDir dir;
    const auto file = dir.path() / path_from_utf8(WIDE_NAME);
    testing::write_text(file, "{}");
    ASSERT_TRUE(std::filesystem::exists(file));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(utf8_from_path(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{WIDE_NAME});
    EXPECT_EQ(testing::read_text(file), "{}");
}

TEST(SystemText, EnvironmentValuesKeepTheirCharactersAndTheirAbsence) {
    const char* name = "ZELK_TEST_SYSTEM_TEXT";
    unset_environment_value(name);
    EXPECT_EQ(environment_value(name), std::nullopt);
    ASSERT_TRUE(set_environment_value(name, WIDE_NAME));
    EXPECT_EQ(environment_value(name), WIDE_NAME);
    ASSERT_TRUE(set_environment_value(name, "other", /*overwrite=*/false));
    EXPECT_EQ(environment_value(name), WIDE_NAME);
    set_environment_value(name, std::string(3000, 'x'));  // longer than a first guess of its size
    EXPECT_EQ(environment_value(name), std::string(3000, 'x'));
    unset_environment_value(name);
    EXPECT_EQ(environment_value(name), std::nullopt);
    EXPECT_EQ(nonempty_environment_value(name), std::nullopt);
}

}  // namespace
}  // namespace zelk
