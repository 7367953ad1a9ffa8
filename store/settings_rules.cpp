#include "store/settings_rules.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "base/json_file.h"
#include "base/json_truthiness.h"
#include "store/settings_manager.h"
#include "base/utf8.h"

namespace zelk {
namespace {

using Rule = std::function<std::optional<ordered_json>(const std::string& key, const ordered_json& value)>;

ordered_json prompt_template(const char* name, const char* text) { return {{"name", name}, {"text", text}}; }

// Booleans count as the numbers 1 and 0.
bool is_number(const ordered_json& value) { return value.is_number() || value.is_boolean(); }

// The number with its fraction dropped toward zero. Whole parts beyond the 64-bit
// range are held at its ends.
ordered_json whole_part(const std::string& key, const ordered_json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (!value.is_number_float()) return value;
    const double number = value.get<double>();
    if (!std::isfinite(number)) throw std::invalid_argument("setting " + key + " is not a finite number");
    const double whole = std::trunc(number);
    constexpr double two_to_63 = 9223372036854775808.0;
    if (whole >= 2 * two_to_63) return std::numeric_limits<std::uint64_t>::max();
    if (whole >= two_to_63) return static_cast<std::uint64_t>(whole);
    if (whole < -two_to_63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

ordered_json clamp(const ordered_json& whole, std::int64_t low, std::int64_t high) {
    if (whole.is_number_unsigned() && whole.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) return high;
    const std::int64_t n = whole.get<std::int64_t>();
    return n < low ? low : n > high ? high : n;
}

Rule clamped(std::int64_t low, std::int64_t high) {
    return [=](const std::string& key, const ordered_json& value) -> std::optional<ordered_json> {
        if (!is_number(value)) return std::nullopt;
        return clamp(whole_part(key, value), low, high);
    };
}

// 0 turns the thing off; any other value is held within [low, high].
Rule off_or_clamped(std::int64_t low, std::int64_t high) {
    return [=](const std::string& key, const ordered_json& value) -> std::optional<ordered_json> {
        if (!is_number(value)) return std::nullopt;
        const ordered_json whole = whole_part(key, value);
        const bool off = whole.is_number_unsigned() ? whole.get<std::uint64_t>() == 0 : whole.get<std::int64_t>() <= 0;
        if (off) return 0;
        return clamp(whole, low, high);
    };
}

Rule at_least_zero() {
    return [](const std::string& key, const ordered_json& value) -> std::optional<ordered_json> {
        if (!is_number(value)) return std::nullopt;
        const ordered_json whole = whole_part(key, value);
        if (whole.is_number_integer() && !whole.is_number_unsigned() && whole.get<std::int64_t>() < 0) return 0;
        return whole;
    };
}

Rule null_or_whole() {
    return [](const std::string& key, const ordered_json& value) -> std::optional<ordered_json> {
        if (value.is_null()) return value;
        if (!is_number(value)) return std::nullopt;
        return whole_part(key, value);
    };
}

Rule boolean() {
    return [](const std::string&, const ordered_json& value) -> std::optional<ordered_json> {
        if (!value.is_boolean()) return std::nullopt;
        return value;
    };
}

Rule one_of(std::initializer_list<const char*> choices) {
    std::vector<std::string> allowed(choices.begin(), choices.end());
    return [allowed](const std::string&, const ordered_json& value) -> std::optional<ordered_json> {
        if (!value.is_string()) return std::nullopt;
        for (const auto& choice : allowed) {
            if (value.get_ref<const std::string&>() == choice) return value;
        }
        return std::nullopt;
    };
}

Rule first_characters(std::size_t count) {
    return [count](const std::string&, const ordered_json& value) -> std::optional<ordered_json> {
        if (!value.is_string()) return std::nullopt;
        return std::string(utf8::prefix(value.get_ref<const std::string&>(), count));
    };
}

Rule at_most_characters(std::size_t count) {
    return [count](const std::string&, const ordered_json& value) -> std::optional<ordered_json> {
        if (!value.is_string() || utf8::length(value.get_ref<const std::string&>()) > count) return std::nullopt;
        return value;
    };
}

std::string text_form(const ordered_json& value, std::size_t max_characters) {
    const std::string text = value.is_string() ? value.get<std::string>() : dump_compact(value);
    return std::string(utf8::prefix(text, max_characters));
}

// The new list replaces the old one; elements without a usable name and text are dropped.
Rule template_list() {
    return [](const std::string&, const ordered_json& value) -> std::optional<ordered_json> {
        if (!value.is_array()) return std::nullopt;
        ordered_json kept = ordered_json::array();
        for (const auto& item : value) {
            if (!item.is_object()) continue;
            const auto name = item.find("name");
            const auto text = item.find("text");
            if (name == item.end() || text == item.end() || !json_is_truthy(*name) || !json_is_truthy(*text)) continue;
            kept.push_back(ordered_json{{"name", text_form(*name, 50)}, {"text", text_form(*text, 500)}});
        }
        return kept;
    };
}

const std::unordered_map<std::string, Rule>& rules() {
    static const std::unordered_map<std::string, Rule> table = {
        {"theme", one_of({"dark", "light"})},
        {"language", one_of({"zh-CN", "zh-TW", "en", "ja", "th", "de", "vi", "ko", "es", "ms"})},
        {"font_size", clamped(12, 20)},
        {"max_images", clamped(1, 50)},
        {"max_image_size_mb", clamped(1, 50)},
        {"max_session_history", clamped(10, 1000)},
        {"auto_open_browser", boolean()},
        {"prompt_templates", template_list()},
        {"image_size_limit", at_least_zero()},
        {"enable_base64_detail", boolean()},
        {"auto_submit_enabled", boolean()},
        {"auto_submit_delay", clamped(3, 300)},
        {"auto_submit_message", first_characters(200)},
        {"auto_submit_prompt_id", null_or_whole()},
        {"audio_notification_enabled", boolean()},
        {"audio_notification_sound", one_of({"ding", "chime", "bell", "bubble", "success", "alert"})},
        {"audio_notification_volume", clamped(0, 100)},
        {"session_timeout_enabled", boolean()},
        {"session_timeout_minutes", clamped(1, 1440)},
        {"session_history_retention_hours", at_least_zero()},
        {"client_wait_limit_seconds", off_or_clamped(10, 86400)},
        {"user_message_recording_enabled", boolean()},
        {"user_message_privacy_level", one_of({"full", "basic", "disabled"})},
        {"combined_feedback_text_height", clamped(80, 600)},
        {"auto_command_enabled", boolean()},
        {"command_on_new_session", first_characters(500)},
        {"command_on_feedback_submit", first_characters(500)},
        {"layout_mode", one_of({"combined-horizontal", "combined-vertical"})},
        {"chat_style", one_of({"classic", "chat"})},
        {"bg_color", at_most_characters(20)},
        {"sidebar_collapsed", boolean()},
        {"show_model_name", boolean()},
        {"auto_minimize_enabled", boolean()},
        {"bg_image_data", at_most_characters(20971520)},
        {"bg_image_opacity", clamped(0, 100)},
    };
    return table;
}

}  // namespace

const ordered_json& DEFAULT_SETTINGS() {
    static const ordered_json defaults = [] {
        ordered_json d = ordered_json::object();
        d["theme"] = "dark";
        d["font_size"] = 14;
        d["max_images"] = 20;
        d["max_image_size_mb"] = 10;
        d["auto_open_browser"] = true;
        d["max_session_history"] = 0;
        d["language"] = "zh-CN";
        d["image_size_limit"] = 0;
        d["enable_base64_detail"] = false;
        d["auto_submit_enabled"] = false;
        d["auto_submit_delay"] = 15;
        d["auto_submit_message"] = "请继续";
        d["auto_submit_prompt_id"] = nullptr;
        d["audio_notification_enabled"] = false;
        d["audio_notification_volume"] = 50;
        d["audio_notification_sound"] = "ding";
        d["session_timeout_enabled"] = false;
        d["session_timeout_minutes"] = 30;
        d["client_wait_limit_seconds"] = 0;
        d["session_history_retention_hours"] = 0;
        d["user_message_recording_enabled"] = true;
        d["user_message_privacy_level"] = "full";
        d["combined_feedback_text_height"] = 150;
        d["auto_command_enabled"] = true;
        d["command_on_new_session"] = "";
        d["command_on_feedback_submit"] = "";
        d["layout_mode"] = "combined-horizontal";
        d["chat_style"] = "classic";
        d["bg_color"] = "#1e1e2e";
        d["bg_image_data"] = "";
        d["bg_image_opacity"] = 15;
        d["sidebar_collapsed"] = false;
        d["show_model_name"] = true;
        d["auto_minimize_enabled"] = true;
        d["prompt_templates"] = ordered_json::array({
            prompt_template("继续", "继续"),
            prompt_template("不错，下一步", "看起来不错，继续下一步"),
            prompt_template("有问题", "有问题，请修改"),
            prompt_template("重新做", "重新做"),
            prompt_template("结束", "结束"),
        });
        return d;
    }();
    return defaults;
}

std::optional<ordered_json> validated_setting(const std::string& key, const ordered_json& value) {
    const auto rule = rules().find(key);
    if (rule == rules().end()) return std::nullopt;
    return rule->second(key, value);
}

}  // namespace zelk
