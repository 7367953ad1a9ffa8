// zelk_back's argument table: what a call reads from loose arguments, and the schema the
// same table lists.
#include "service/zelk_back_arguments.h"

namespace zelk::testing {
namespace {

using nlohmann::ordered_json;

TEST(ZelkBackArguments, TextsOfAnotherKindOrMissingReadAsTheListedDefaults) {
    struct Case {
        ordered_json arguments;
        const char* project_directory;
        const char* summary;
        const char* model_name;
    };
    const Case cases[] = {
        {ordered_json::object(), ".", "我已完成了您请求的任务。", ""},
        {{{"summary", 5}, {"project_directory", nullptr}, {"model_name", {"x"}}}, ".", "我已完成了您请求的任务。", ""},
        {{{"summary", ""}, {"project_directory", "/p"}, {"model_name", "M"}, {"timeout", "x"}}, "/p", "", "M"},
        {ordered_json::array({"summary"}), ".", "我已完成了您请求的任务。", ""},
    };
    for (const Case& c : cases) {
        ordered_json arguments = c.arguments;
        SCOPED_TRACE(arguments.dump());
        const ZelkBackArguments read = read_zelk_back_arguments(arguments);
        EXPECT_EQ(read.project_directory, c.project_directory);
        EXPECT_EQ(read.summary, c.summary);
        EXPECT_EQ(read.model_name, c.model_name);
    }
}

TEST(ZelkBackArguments, TheSchemaListsEachDefaultTheReadingUses) {
    const ordered_json properties = zelk_back_input_schema().at("properties");
    ordered_json none = ordered_json::object();
    const ZelkBackArguments read = read_zelk_back_arguments(none);
    EXPECT_EQ(properties.at("summary").at("default"), read.summary);
    EXPECT_EQ(properties.at("project_directory").at("default"), read.project_directory);
    EXPECT_EQ(properties.at("model_name").at("default"), read.model_name);
    EXPECT_EQ(properties.at("timeout").at("default"), 0);
}

}  // namespace
}  // namespace zelk::testing
