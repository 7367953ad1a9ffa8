// Moving large texts without holding them twice: the content arrives whole and in order.
#include <gtest/gtest.h>

#include "base/json_input.h"
#include "base/json_object_room.h"
#include "base/text_handover.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;

std::string pattern_of(std::size_t size, unsigned seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + seed) % 251);
    return text;
}

TEST(TextHandover, AppendedTextIsWholeAndTheSourceEmptyAtEverySize) {
    // Below a page, across pages, and across several of its copy steps, after a head.
    const std::size_t sizes[] = {0, 1, 15, 4095, 4097, (4u << 20) - 1, (9u << 20) + 123};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string expected = pattern_of(size, static_cast<unsigned>(size));
        std::string from = expected;
        std::string to = "head:";
        to.reserve(to.size() + from.size());
        append_and_release(to, from);
        EXPECT_TRUE(from.empty());
        ASSERT_EQ(to.size(), 5 + size);
        EXPECT_EQ(to.compare(0, 5, "head:"), 0);
        EXPECT_TRUE(to.compare(5, std::string::npos, expected) == 0);
    }
}

TEST(ObjectRoom, GrowingKeepsMembersInOrderWithTheirValues) {
    ordered_json object = object_with_room(1);
    for (int i = 0; i < 40; ++i) {
        make_room_for_member(object);
        const auto& members = object.get_ref<const ordered_json::object_t&>();
        EXPECT_LT(members.size(), members.capacity());
        object["k" + std::to_string(i)] = i % 2 ? ordered_json(pattern_of(100, i)) : ordered_json::array({i, "x"});
    }
    ordered_json expected = ordered_json::object();
    for (int i = 0; i < 40; ++i)
        expected["k" + std::to_string(i)] = i % 2 ? ordered_json(pattern_of(100, i)) : ordered_json::array({i, "x"});
    EXPECT_EQ(object.dump(-1, ' ', true, ordered_json::error_handler_t::replace),
              expected.dump(-1, ' ', true, ordered_json::error_handler_t::replace));
}

TEST(ObjectRoom, ParsedObjectsOfManyMembersAndRepeatedNamesAreAsTheLibraryReadsThem) {
    const std::string texts[] = {
        R"({})",
        R"({"a":1})",
        R"({"a":1,"b":"two","c":[3],"d":{"e":null},"f":true,"g":-1.5,"h":"é中😀","i":[],"j":{}})",
        R"({"a":1,"b":2,"a":3,"c":{"x":1,"x":[2],"y":"z"},"b":"last"})",
        R"([{"p":1,"q":2,"r":3,"s":4,"t":5},{"p":6}])",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_json_input(text).dump(), ordered_json::parse(text).dump());
    }
}

}  // namespace
}  // namespace zelk
