// Settings validation on arbitrary JSON, as the page sends it and as settings.json holds it.
// A value that passes is stored in the setting's own kind, and passes again unchanged (what
// the store holds is always acceptable); loading any file content leaves a complete record.
#include <stdexcept>

#include "base/json_input.h"
#include "fuzz_support.h"
#include "store/settings_manager.h"
#include "store/settings_rules.h"

namespace {

using zelk::fuzz::check;
using ordered_json = nlohmann::ordered_json;

bool same_kind(const ordered_json& value, const ordered_json& default_value) {
    if (default_value.is_null()) return value.is_null() || value.is_number_integer();  // an optional id
    if (default_value.is_number_integer()) return value.is_number_integer();
    return value.type() == default_value.type();
}

void check_rule(const std::string& key, const ordered_json& value) {
    std::optional<ordered_json> stored;
    try {
        stored = zelk::validated_setting(key, value);
    } catch (const std::invalid_argument&) {
        return;  // a number that is not finite is refused
    }
    const ordered_json& defaults = zelk::DEFAULT_SETTINGS();
    if (!defaults.contains(key)) {
        check(!stored, "a key we do not know is passed over");
        return;
    }
    if (!stored) return;
    check(same_kind(*stored, defaults[key]), "a validated setting has the kind of its default");
    const auto again = zelk::validated_setting(key, *stored);
    check(again && *again == *stored, "a stored setting passes validation unchanged");
}

// The same content as settings.json: whatever it holds, the store starts with every member.
void check_load(std::string_view text) {
    static const std::filesystem::path storage = [] {
        const auto dir = zelk::fuzz::scratch_home() / "settings-store";
        std::filesystem::create_directories(dir);
        return dir;
    }();
    zelk::testing::write_text(storage / "settings.json", std::string(text));
    const zelk::SettingsManager settings(storage);
    const ordered_json record = settings.get_all();
    check(record.is_object(), "the settings record is an object");
    for (const auto& [key, value] : zelk::DEFAULT_SETTINGS().items())
        check(record.contains(key), "the settings record holds every default member");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = zelk::fuzz::as_text(data, size);
    check_load(input);
    const auto parsed = zelk::try_parse_json_input(input);
    if (!parsed || !parsed->is_object()) return 0;
    for (const auto& [key, value] : parsed->items()) check_rule(key, value);
    // Each member also under every known key, so any value meets every rule.
    if (!parsed->empty()) {
        const ordered_json& value = parsed->begin().value();
        for (const auto& [key, default_value] : zelk::DEFAULT_SETTINGS().items()) check_rule(key, value);
    }
    return 0;
}
