#include <gtest/gtest.h>

#include <string>

#include "store/title_heuristics.h"

namespace zelk {
namespace {

enum class Operation { Topic, TopicFromUser, Greeting };

struct HeuristicCase {
    Operation operation;
    const char* input;
    const char* result;  // "true" / "false" for the greeting test
};

void PrintTo(const HeuristicCase& c, std::ostream* out) { *out << '"' << c.input << "\" -> \"" << c.result << '"'; }

std::string run(const HeuristicCase& c) {
    switch (c.operation) {
        case Operation::Topic:
            return _generate_topic(c.input);
        case Operation::TopicFromUser:
            return _generate_topic_from_user(c.input);
        case Operation::Greeting:
            return _is_greeting(c.input) ? "true" : "false";
    }
    return {};
}

class HeuristicTest : public ::testing::TestWithParam<HeuristicCase> {};

TEST_P(HeuristicTest, GivesTheExpectedResult) { EXPECT_EQ(run(GetParam()), GetParam().result); }

constexpr auto T = Operation::Topic;
constexpr auto U = Operation::TopicFromUser;
constexpr auto G = Operation::Greeting;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, HeuristicTest,
    ::testing::Values(HeuristicCase{T, "用户询问如何配置数据库连接池。需要详细步骤", "如何配置数据库连接池"},
                      HeuristicCase{T, "已完成登录页面的重构，并修复了两个样式问题。", "已完成登录页面的重构，并修复了两个样式问"},
                      HeuristicCase{T, "用户需要一个脚本", "一个脚本"},
                      HeuristicCase{T, "我已经建立连接，等待用户指示", ""},
                      HeuristicCase{T, "用户", ""},
                      HeuristicCase{U, "你好，帮我写一个快速排序", "快速排序编写"},
                      HeuristicCase{U, "做一个登录页面吧", "登录页面制作"},
                      HeuristicCase{U, "实现用户注册功能", "用户注册功能实现"},
                      HeuristicCase{U, "现在几点了？", "当前时间查询"},
                      HeuristicCase{U, "我想知道你是哪个版本的AI", "模型查询"},
                      HeuristicCase{U, "你是谁？", "身份查询"},
                      HeuristicCase{U, "请问现在是几点了", "现在是几点"},
                      HeuristicCase{U, "目前在深圳。推荐几家火锅店", "深圳推荐几家火锅店"},
                      HeuristicCase{U, "我现在在北京。推荐几家火锅店", "在北京推荐几家火锅店"},
                      HeuristicCase{U, "背景：我是新手。怎么学习算法", "学习算法"},
                      HeuristicCase{U, "老板说，我们这个项目要延期", "老板的项目要延期观点"},
                      HeuristicCase{U, "这个页面，需要加一个搜索框", "页面的加搜索框"},
                      HeuristicCase{U, "帮我检查登录模块和注册模块的单元测试覆盖率", "检查登录模块和注册模块"},
                      HeuristicCase{U, "请帮我分析一下这段代码为什么在高并发场景下会出现内存泄漏问题",
                                    "分析这段代码为什么在高并发场景下"},
                      HeuristicCase{U, "能不能帮我看看这个报错是什么原因", "看看报错是什么原因"},
                      HeuristicCase{U, "继续", "继续"},
                      HeuristicCase{U, "在吗", "在吗"},
                      HeuristicCase{U, "好的", ""},
                      HeuristicCase{U, "[用户发起新对话]你好", ""},
                      HeuristicCase{U, "hi, can you fix the login page?", "can you fix the"},
                      HeuristicCase{U, "Hello! Please refactor the parser", "Please refactor"},
                      HeuristicCase{U, "History of the project", "story of the"},
                      HeuristicCase{G, "我是GitHub Copilot，准备好协助你", "true"},
                      HeuristicCase{G, "HOW CAN I HELP you today", "true"},
                      HeuristicCase{G, "等待用户输入", "true"},
                      HeuristicCase{G, "已完成修改", "false"}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, HeuristicTest,
    ::testing::Values(
        // Empty text.
        HeuristicCase{T, "", ""}, HeuristicCase{U, "", ""}, HeuristicCase{G, "", "false"},
        HeuristicCase{T, "   \t\n ", ""}, HeuristicCase{U, " \u3000 ", ""},
        // A skip phrase anywhere empties the report's title.
        HeuristicCase{T, "重构了数据层，拆分了三个模块，补充了单元测试，最后和前端进行交互联调", ""},
        // Separator at index 0 is passed over; at 25 it cuts, at 26 the next separator is tried.
        HeuristicCase{T, "。开头的报告，后面", "。开头的报告"},
        HeuristicCase{T, "一二三四五，六七八九十一二三四五六七八九十一二三四。后", "一二三四五，六七八九十一二三四五六七八九"},
        HeuristicCase{T, "一二三四五，六七八九十一二三四五六七八九十一二三四五。后", "一二三四五"},
        HeuristicCase{T, "一二三。四五六，七", "一二三"},
        HeuristicCase{T, "一二三四五六七八九十一二三四五六七八九十一", "一二三四五六七八九十一二三四五六七八九十"},
        HeuristicCase{T, "用户想要 a", ""},
        // Greeting phrases in any case; skip phrases only exactly.
        HeuristicCase{G, "so, how can i help?", "true"}, HeuristicCase{G, "I'M READY", "true"},
        HeuristicCase{G, "等待用戶", "false"}, HeuristicCase{G, "\xff\xfe 等待用户", "true"},
        // Greeting removal is a prefix test on the lower-cased text.
        HeuristicCase{U, "HI there friend", "there friend"}, HeuristicCase{U, "Hide the sidebar", "de the sidebar"},
        HeuristicCase{U, "你好！", ""}, HeuristicCase{U, "？？?", ""},
        HeuristicCase{U, "嗨，，修复登录", "修复登录"},
        // The comma must lie strictly inside the key sentence.
        HeuristicCase{U, "修复一下登录页面，", "修复登录页面"},
        // 16 characters are kept whole; 17 are cut at the last break character from index 16 down to 9.
        HeuristicCase{U, "一二三四五六七八九十一二三四五六", "一二三四五六七八九十一二三四五六"},
        HeuristicCase{U, "一二三四五六七八九十一二三四五六七", "一二三四五六七八九十一二三四五六"},
        HeuristicCase{U, "一二三四五六七八九十和二三四五六七", "一二三四五六七八九十"},
        HeuristicCase{U, "一二三四五六七八和十一二三四五六七", "一二三四五六七八和十一二三四五六"},
        // Trailing particles: none removed from three characters or fewer.
        HeuristicCase{U, "可以吗", "可以吗"}, HeuristicCase{U, "测试一下吧呢", "测试吧"},
        // A special question in a long reply needs a match in the working text too.
        HeuristicCase{U, "帮我写一个排序算法的完整实现，顺便说说你是谁", "排序算法的完整实现编写"},
        HeuristicCase{U, "写排序，你是谁", "身份查询"},
        HeuristicCase{U, "我在调试一个很复杂的问题。现在几点了", "我在调试很复杂的问题"},  // "^" anchors at the start
        // Ill-formed UTF-8 never breaks the heuristics.
        HeuristicCase{U, "\xe4\xbd", "\uFFFD\uFFFD"}, HeuristicCase{U, "修复\xff登录", "修复\uFFFD登录"},
        HeuristicCase{T, "\xc0\xaf\xc0\xaf", "\uFFFD\uFFFD\uFFFD\uFFFD"}));

}  // namespace
}  // namespace zelk
