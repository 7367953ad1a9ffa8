#include "store/settings_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/system_conventions.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using ::testing::StartsWith;
using testing::mode_of;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// The file of a reset store, byte for byte.
const char* const DEFAULTS_FILE = R"({
  "theme": "dark",
  "font_size": 14,
  "max_images": 20,
  "max_image_size_mb": 10,
  "auto_open_browser": true,
  "max_session_history": 0,
  "language": "zh-CN",
  "image_size_limit": 0,
  "enable_base64_detail": false,
  "auto_submit_enabled": false,
  "auto_submit_delay": 15,
  "auto_submit_message": "请继续",
  "auto_submit_prompt_id": null,
  "audio_notification_enabled": false,
  "audio_notification_volume": 50,
  "audio_notification_sound": "ding",
  "session_timeout_enabled": false,
  "session_timeout_minutes": 30,
  "client_wait_limit_seconds": 0,
  "session_history_retention_hours": 0,
  "user_message_recording_enabled": true,
  "user_message_privacy_level": "full",
  "combined_feedback_text_height": 150,
  "auto_command_enabled": true,
  "command_on_new_session": "",
  "command_on_feedback_submit": "",
  "layout_mode": "combined-horizontal",
  "chat_style": "classic",
  "bg_color": "#1e1e2e",
  "bg_image_data": "",
  "bg_image_opacity": 15,
  "sidebar_collapsed": false,
  "show_model_name": true,
  "auto_minimize_enabled": true,
  "prompt_templates": [
    {
      "name": "继续",
      "text": "继续"
    },
    {
      "name": "不错，下一步",
      "text": "看起来不错，继续下一步"
    },
    {
      "name": "有问题",
      "text": "有问题，请修改"
    },
    {
      "name": "重新做",
      "text": "重新做"
    },
    {
      "name": "结束",
      "text": "结束"
    }
  ]
})";

class SettingsManagerTest : public ::testing::Test {
protected:
    std::filesystem::path dir() const { return temp_ / "store"; }
    std::filesystem::path file() const { return dir() / "settings.json"; }

    TempDir temp_;
};

TEST_F(SettingsManagerTest, FreshStoreHoldsTheDefaultsAndWritesNothingUntilAChange) {
    SettingsManager store(dir());
    EXPECT_EQ(store.get_all(), ordered_json::parse(DEFAULTS_FILE));
    EXPECT_EQ(store.get_all().size(), 35u);
    EXPECT_FALSE(std::filesystem::exists(file()));

    store.reset();
    EXPECT_EQ(read_text(file()), DEFAULTS_FILE);
    if (testing::HAS_FILE_MODES) {
        EXPECT_EQ(mode_of(dir()), 0700u);
        EXPECT_EQ(mode_of(file()), 0600u);
    }
}

TEST_F(SettingsManagerTest, GetFallsBackToTheGivenDefaultOnlyForAMissingKey) {
    SettingsManager store(dir());
    EXPECT_EQ(store.get("session_timeout_minutes", 99), 30);
    EXPECT_EQ(store.get("auto_submit_prompt_id", 5), nullptr);
    EXPECT_EQ(store.get("no_such_key", "fallback"), "fallback");
}

struct ValidationCase {
    const char* key;
    const char* value;   // JSON
    const char* stored;  // JSON, or nullptr when the value is passed over
};

void PrintTo(const ValidationCase& c, std::ostream* out) {
    *out << c.key << " = " << c.value << " -> " << (c.stored ? c.stored : "unchanged");
}

class SettingsValidationTest : public SettingsManagerTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(SettingsValidationTest, StoresWhatTheKeyAccepts) {
    const auto& [key, value, stored] = GetParam();
    SettingsManager store(dir());
    const ordered_json before = store.get(key, nullptr);
    store.update(ordered_json{{key, ordered_json::parse(value)}});
    const ordered_json expected = stored ? ordered_json::parse(stored) : before;
    // Compared as text, so that 12 and 12.0 differ.
    EXPECT_EQ(store.get(key, "missing").dump(), expected.dump());
    EXPECT_EQ(SettingsManager(dir()).get(key, "missing").dump(), expected.dump()) << "saved";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKey, SettingsValidationTest,
    ::testing::Values(
        ValidationCase{"theme", R"("light")", R"("light")"}, ValidationCase{"theme", R"("black")", nullptr},
        ValidationCase{"language", R"("ms")", R"("ms")"}, ValidationCase{"language", R"("fr")", nullptr},
        ValidationCase{"font_size", "99", "20"}, ValidationCase{"font_size", "12.9", "12"},
        ValidationCase{"font_size", "true", "12"}, ValidationCase{"font_size", R"("16")", nullptr},
        ValidationCase{"font_size", "-1e300", "12"}, ValidationCase{"font_size", "18446744073709551615", "20"},
        ValidationCase{"max_images", "0", "1"}, ValidationCase{"max_images", "51", "50"},
        ValidationCase{"max_image_size_mb", "7.99", "7"},
        ValidationCase{"max_session_history", "0", "10"}, ValidationCase{"max_session_history", "5000", "1000"},
        ValidationCase{"auto_open_browser", "1", nullptr}, ValidationCase{"auto_open_browser", "false", "false"},
        ValidationCase{"image_size_limit", "-5", "0"}, ValidationCase{"image_size_limit", "1920.5", "1920"},
        ValidationCase{"image_size_limit", "1e300", "18446744073709551615"},
        ValidationCase{"image_size_limit", "18446744073709551615", "18446744073709551615"},
        ValidationCase{"enable_base64_detail", "true", "true"}, ValidationCase{"enable_base64_detail", "null", nullptr},
        ValidationCase{"auto_submit_enabled", "true", "true"}, ValidationCase{"auto_submit_enabled", R"("true")", nullptr},
        ValidationCase{"auto_submit_delay", "1", "3"}, ValidationCase{"auto_submit_delay", "301", "300"},
        ValidationCase{"auto_submit_message", R"("好")", R"("好")"}, ValidationCase{"auto_submit_message", "3", nullptr},
        ValidationCase{"auto_submit_prompt_id", "null", "null"}, ValidationCase{"auto_submit_prompt_id", "3.7", "3"},
        ValidationCase{"auto_submit_prompt_id", "-2.5", "-2"}, ValidationCase{"auto_submit_prompt_id", R"("3")", nullptr},
        ValidationCase{"audio_notification_enabled", "true", "true"},
        ValidationCase{"audio_notification_sound", R"("alert")", R"("alert")"},
        ValidationCase{"audio_notification_sound", R"("Ding")", nullptr},
        ValidationCase{"audio_notification_volume", "-3", "0"}, ValidationCase{"audio_notification_volume", "100.9", "100"},
        ValidationCase{"session_timeout_enabled", "true", "true"}, ValidationCase{"session_timeout_enabled", "0", nullptr},
        ValidationCase{"session_timeout_minutes", "0.5", "1"}, ValidationCase{"session_timeout_minutes", "2000", "1440"},
        ValidationCase{"client_wait_limit_seconds", "0", "0"}, ValidationCase{"client_wait_limit_seconds", "-3", "0"},
        ValidationCase{"client_wait_limit_seconds", "0.5", "0"}, ValidationCase{"client_wait_limit_seconds", "3", "10"},
        ValidationCase{"client_wait_limit_seconds", "240.9", "240"},
        ValidationCase{"client_wait_limit_seconds", "1e9", "86400"},
        ValidationCase{"client_wait_limit_seconds", "\"60\"", nullptr},
        ValidationCase{"session_history_retention_hours", "-0.5", "0"},
        ValidationCase{"session_history_retention_hours", "48", "48"},
        ValidationCase{"user_message_recording_enabled", "false", "false"},
        ValidationCase{"user_message_privacy_level", R"("basic")", R"("basic")"},
        ValidationCase{"user_message_privacy_level", R"("none")", nullptr},
        ValidationCase{"combined_feedback_text_height", "10", "80"},
        ValidationCase{"combined_feedback_text_height", "601", "600"},
        ValidationCase{"auto_command_enabled", "false", "false"},
        ValidationCase{"command_on_new_session", R"("echo hi")", R"("echo hi")"},
        ValidationCase{"command_on_feedback_submit", "[]", nullptr},
        ValidationCase{"layout_mode", R"("combined-vertical")", R"("combined-vertical")"},
        ValidationCase{"layout_mode", R"("split")", nullptr}, ValidationCase{"chat_style", R"("chat")", R"("chat")"},
        ValidationCase{"chat_style", R"("bubbles")", nullptr},
        ValidationCase{"bg_color", R"("not a colour at all!")", R"("not a colour at all!")"},
        ValidationCase{"bg_color", R"("0123456789abcdefghijk")", nullptr},
        ValidationCase{"sidebar_collapsed", "true", "true"}, ValidationCase{"show_model_name", "false", "false"},
        ValidationCase{"auto_minimize_enabled", "false", "false"},
        ValidationCase{"bg_image_data", R"("data:image/png;base64,AAAA")", R"("data:image/png;base64,AAAA")"},
        ValidationCase{"bg_image_opacity", "101", "100"}, ValidationCase{"bg_image_opacity", "{}", nullptr},
        ValidationCase{"prompt_templates", "{}", nullptr}));

TEST_F(SettingsManagerTest, TextLimitsCountCharacters) {
    SettingsManager store(dir());
    const std::string twenty_han = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "色";
        return s;
    }();
    std::string long_message;
    for (int i = 0; i < 250; ++i) long_message += "继";
    store.update({{"bg_color", twenty_han}, {"auto_submit_message", long_message},
                  {"command_on_new_session", std::string(600, 'x')}});
    EXPECT_EQ(store.get("bg_color", ""), twenty_han);
    EXPECT_EQ(store.get("auto_submit_message", "").get<std::string>(), long_message.substr(0, 200 * 3));
    EXPECT_EQ(store.get("command_on_new_session", "").get<std::string>(), std::string(500, 'x'));
}

TEST_F(SettingsManagerTest, BackgroundImageLimitIsInclusive) {
    SettingsManager store(dir());
    const std::string largest(20971520, 'a');
    store.update({{"bg_image_data", largest + "b"}});
    EXPECT_EQ(store.get("bg_image_data", "x"), "");
    store.update({{"bg_image_data", largest}});
    EXPECT_EQ(store.get("bg_image_data", "x").get_ref<const std::string&>().size(), largest.size());
}

TEST_F(SettingsManagerTest, TemplatesAreFilteredAndCut) {
    SettingsManager store(dir());
    std::string long_name;
    for (int i = 0; i < 60; ++i) long_name += "名";
    store.update({{"prompt_templates", ordered_json::parse(R"([
        {"name": "A", "text": "alpha"},
        {"name": "B"},
        {"name": ")" + long_name + R"(", "text": "gamma", "extra": 1},
        {"name": "", "text": "empty name"},
        {"name": 0, "text": "zero name"},
        {"name": [], "text": "x"},
        "not an object",
        {"name": 5, "text": true}
    ])")}});
    const ordered_json expected = ordered_json::parse(R"([
        {"name": "A", "text": "alpha"},
        {"name": ")" + long_name.substr(0, 50 * 3) + R"(", "text": "gamma"},
        {"name": "5", "text": "true"}
    ])");
    EXPECT_EQ(store.get("prompt_templates", nullptr), expected);

    store.update({{"prompt_templates", ordered_json::array({1, 2})}});
    EXPECT_EQ(store.get("prompt_templates", nullptr), ordered_json::array());
}

TEST_F(SettingsManagerTest, UnknownKeysArePassedOverButTheFileIsStillWritten) {
    SettingsManager store(dir());
    store.update({{"no_such_setting", 1}});
    EXPECT_EQ(read_text(file()), DEFAULTS_FILE);
}

TEST_F(SettingsManagerTest, ExtraKeysOfTheFileSurviveUpdatesAndVanishOnReset) {
    std::filesystem::create_directories(dir());
    write_text(file(), R"({"extra": {"a": [1, 2.5]}, "font_size": 99, "theme": "black"})");
    SettingsManager store(dir());
    EXPECT_EQ(store.get("font_size", 0), 20) << "the file's members pass the page's tests";
    EXPECT_EQ(store.get("theme", ""), "dark");

    store.update({{"font_size", 16}});
    const std::string saved = read_text(file());
    EXPECT_THAT(saved, ::testing::EndsWith("  ],\n  \"extra\": {\n    \"a\": [\n      1,\n      2.5\n    ]\n  }\n}"))
        << "extra members follow the defaults' order";
    EXPECT_EQ(SettingsManager(dir()).get("extra", nullptr), ordered_json::parse(R"({"a": [1, 2.5]})"));

    store.reset();
    EXPECT_FALSE(store.get_all().contains("extra"));
    EXPECT_EQ(read_text(file()), DEFAULTS_FILE);
}

TEST_F(SettingsManagerTest, NonObjectRequestIsRefusedWithoutSaving) {
    SettingsManager store(dir());
    for (const char* body : {"[]", "3", "\"x\"", "null"}) {
        EXPECT_THROW(store.update(ordered_json::parse(body)), std::invalid_argument) << body;
    }
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SettingsManagerTest, NonFiniteNumberFailsAtItsMemberAfterApplyingTheEarlierOnes) {
    SettingsManager store(dir());
    ordered_json request = ordered_json::object();
    request["theme"] = "light";
    request["font_size"] = std::numeric_limits<double>::quiet_NaN();
    request["language"] = "en";
    EXPECT_THROW(store.update(request), std::invalid_argument);
    EXPECT_EQ(store.get("theme", ""), "light");
    EXPECT_EQ(store.get("language", ""), "zh-CN");
    EXPECT_FALSE(std::filesystem::exists(file())) << "nothing saved";

    EXPECT_THROW(store.update({{"auto_submit_prompt_id", INFINITY}}), std::invalid_argument);
    store.update({{"font_size", 13}});
    EXPECT_EQ(SettingsManager(dir()).get("theme", ""), "light") << "the next save writes it too";
}

TEST_F(SettingsManagerTest, UnusableFileGivesTheDefaultsIsReportedAndKept) {
    for (const char* content : {"{\"theme\": ", "[1, 2]", "\xff"}) {
        SCOPED_TRACE(content);
        testing::reset_to_single_file(file(), content);
        ::testing::internal::CaptureStderr();
        SettingsManager store(dir());
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), StartsWith("[store] "));
        EXPECT_EQ(store.get_all(), DEFAULT_SETTINGS());
        EXPECT_EQ(read_text(file()), content);

        store.update({{"theme", "light"}});
        const auto kept = testing::files_starting_with(dir(), "settings.json.unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_text(kept[0]), content);
    }
}

TEST_F(SettingsManagerTest, ChangesNeverTouchTheDefaults) {
    SettingsManager store(dir());
    store.update({{"prompt_templates", ordered_json::array()}, {"theme", "light"}});
    EXPECT_EQ(DEFAULT_SETTINGS()["theme"], "dark");
    EXPECT_EQ(DEFAULT_SETTINGS()["prompt_templates"].size(), 5u);
    store.reset();
    EXPECT_EQ(store.get("prompt_templates", nullptr).size(), 5u);
}

}  // namespace
}  // namespace zelk
