#include "service/model_name.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

struct ModelCase {
    const char* report;
    const char* model;  // nullptr: nothing is taken
    const char* cleaned;
};

class ModelNameExtraction : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelNameExtraction, FindsTheNameAndTakesItsLineOut) {
    const ModelCase& c = GetParam();
    auto found = extract_model_name(c.report);
    if (!c.model) {
        EXPECT_FALSE(found.has_value());
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->model_name, c.model);
    EXPECT_EQ(found->report, c.cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ModelNameExtraction,
    ::testing::Values(
        // full-width colon; the line goes and no run of more than two line feeds is left
        ModelCase{"完成了。\n模型名称：GPT-4o\n更多内容", "GPT-4o", "完成了。\n\n更多内容"},
        ModelCase{"A\n\n模型名称：GPT-4o\n\n\nB", "GPT-4o", "A\n\nB"},
        // two characters are too short; the next label is tried
        ModelCase{"Model: AI", nullptr, nullptr},
        ModelCase{"使用模型: AI\nModel: GPT-4o\n正文", "GPT-4o", "使用模型: AI\n\n正文"},
        // labels are tried in their order, not by position in the text
        ModelCase{"Model: Alpha\n当前模型：Claude Sonnet 4", "Claude Sonnet 4", "Model: Alpha"},
        // case is ignored; trailing full stops and commas go
        ModelCase{"MODEL: gpt-5。", "gpt-5", ""},
        ModelCase{"model:  Qwen-Max.,\nrest", "Qwen-Max", "rest"},
        // the same line twice is removed at both places
        ModelCase{"模型名称：X-1\n正文\n模型名称：X-1", "X-1", "正文"},
        // 50 characters or more is not a name
        ModelCase{"Model: 12345678901234567890123456789012345678901234567890", nullptr, nullptr},
        ModelCase{"Model: 1234567890123456789012345678901234567890123456789", "1234567890123456789012345678901234567890123456789", ""},
        ModelCase{"没有模型信息的报告", nullptr, nullptr}));

TEST(ModelNameExtraction, InvalidUtf8DoesNotCrash) {
    std::string broken = "Model: \xff\xfe GPT\n";
    EXPECT_NO_THROW(extract_model_name(broken));
}

}  // namespace
}  // namespace zelk
