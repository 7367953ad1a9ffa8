#include <gtest/gtest.h>

#include <string>

#include "base/json_input.h"

namespace zelk {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonInput, RefusesWhatWouldCrashOrOverflow) {
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {R"({"a":[1,2,{"b":"c"}]})", true},
        {nested_arrays(JSON_NESTING_LIMIT), true},
        {nested_arrays(JSON_NESTING_LIMIT + 1), false},
        {nested_arrays(100000), false},
        {"1e400", false},
        {R"({"timeout":1e400})", false},
        {"-1e400", false},
        {"1e308", true},
        {R"({"a":"[[[[ not nesting ]]]] \" [[["})", true},
        {"{", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(try_parse_json_input(c.text).has_value(), c.accepted) << c.text.substr(0, 40);
    }
}

TEST(JsonInput, StringsDoNotCountAsNesting) {
    std::string text = "\"" + std::string(1000, '[') + "\"";
    EXPECT_TRUE(json_nesting_within(text, 2));
    EXPECT_FALSE(json_nesting_within("[[[", 2));
    EXPECT_TRUE(json_nesting_within(R"(["\"[[[["])", 1));
}

TEST(JsonInput, ErrorsSayWhy) {
    try {
        parse_json_input(nested_arrays(5000));
        FAIL() << "accepted";
    } catch (const JsonInputError& error) {
        EXPECT_NE(std::string(error.what()).find("nested deeper"), std::string::npos);
    }
}

}  // namespace
}  // namespace zelk
