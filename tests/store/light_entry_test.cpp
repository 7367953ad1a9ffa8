// A light listing entry is written by hand for speed: it must be what the store's own
// serializer writes for the same members, whatever the texts hold.
#include <gtest/gtest.h>

#include "base/json_file.h"
#include "store/light_entry.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;

ordered_json as_json(const LightEntry& entry) {
    ordered_json json = {{"id", entry.id},
                         {"timestamp", entry.timestamp},
                         {"completed_at", entry.completed_at ? ordered_json(*entry.completed_at) : ordered_json()},
                         {"status", entry.status},
                         {"auto_title", entry.auto_title}};
    if (entry.custom_title) json["custom_title"] = *entry.custom_title;
    json["message_count"] = entry.message_count;
    json["first_user_text"] = entry.first_user_text;
    json["summary"] = entry.summary;
    return json;
}

std::string every_ascii_character() {
    std::string text;
    for (int c = 0; c < 128; ++c) text += static_cast<char>(c);
    return text;
}

TEST(LightEntryTest, LineIsTheSerializersOneLineForm) {
    const struct {
        const char* what;
        std::string text;
    } texts[] = {
        {"empty", ""},
        {"plain", "a reply"},
        {"every ASCII character", every_ascii_character()},
        {"quotes and backslashes at the ends", "\"C:\\dir\\\""},
        {"line feeds between CJK", "第一行。\n第二行\r\n\t缩进"},
        {"non-ASCII as itself", "é 😀 \u2028 \u2029 \u007f"},
        {"invalid UTF-8 replaced", std::string("ab\xff\xc3(cd\xe2\x82", 9)},
    };
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        LightEntry entry{text, text, text, text, text, text, 12, text, text};
        EXPECT_EQ(entry_line(entry), dump_line(as_json(entry)));
        entry.completed_at.reset();
        entry.custom_title.reset();
        entry.message_count = 0;
        EXPECT_EQ(entry_line(entry), dump_line(as_json(entry)));
    }
}

}  // namespace
}  // namespace zelk
