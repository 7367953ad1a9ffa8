#include "service/reply_composer.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using ordered_json = nlohmann::ordered_json;

const std::string CLOSING =
    "\n提示：请处理上述用户请求，然后通过当前使用的交互工具将结果展示给用户。\n"
    "要求：\n"
    "1. summary 应包含完整的工作结果（完整文章、完整解答等），而非简短摘要。\n"
    "2. 直接回答，不要在回复开头重复或列出用户的问题。\n"
    "3. 每次只调用一次交互工具（严禁在同一回复中多次调用）。\n"
    "4. timeout 固定传 172800。\n"
    "5. model_name 必须传入你的模型名称（如 Claude Sonnet 4、GPT-4o 等），不要在 summary 中写模型名称。\n"
    "6. 调用交互工具后不要再做其他操作，等待用户下一条消息。";

std::string text_of(const ordered_json& content) { return content.at(0).at("text").get<std::string>(); }

ordered_json conversation_with(int messages) {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < messages; ++i) {
        if (i % 2 == 0)
            list.push_back({{"role", "ai"}, {"text", "report " + std::to_string(i)}, {"timestamp", "t"}});
        else
            list.push_back({{"role", "user"}, {"text", "reply " + std::to_string(i)}, {"timestamp", "t"}, {"image_count", i == 1 ? 2 : 0}});
    }
    return {{"id", "abcd1234"}, {"messages", list}};
}

TEST(ReplyComposer, PlainReplyIsFeedbackThenInstructions) {
    auto content = compose_tool_result({"继续", {}, {}, {}}, nullptr);
    ASSERT_EQ(content.size(), 1u);
    EXPECT_EQ(content[0]["type"], "text");
    EXPECT_EQ(text_of(content), "=== 用户反馈 ===\n继续\n" + CLOSING);
}

TEST(ReplyComposer, HistoryBlockNeedsMoreThanTwoMessagesAndLeavesOutTheLast) {
    const ordered_json two = conversation_with(2), three = conversation_with(3);
    EXPECT_EQ(text_of(compose_tool_result({"ok", {}, {}, {}}, &two)),
              "=== 用户反馈 ===\nok\n" + CLOSING);
    EXPECT_EQ(text_of(compose_tool_result({"ok", {}, {}, {}}, &three)),
              "=== 对话历史上下文 ===\n"
              "[🤖 AI]: report 0\n"
              "[👤 用户]: reply 1 [附带 2 张图片]\n"
              "=== 对话历史结束 ===\n\n"
              "=== 用户反馈 ===\nok\n" + CLOSING);
}

TEST(ReplyComposer, HistoryContextComesFirst) {
    EXPECT_EQ(text_of(compose_tool_result({"ok", {}, {}, "earlier talk"}, nullptr)),
              "=== 用户从历史对话继续 ===\nearlier talk\n=== 历史对话上下文结束 ===\n\n=== 用户反馈 ===\nok\n" + CLOSING);
}

TEST(ReplyComposer, ImageAndFileSummaries) {
    FeedbackResult result{"看图", {}, {}, {}};
    result.images.push_back({std::string(4096, 'A'), "image/jpeg", "shot.jpg"});
    result.images.push_back({std::string(100, 'A'), "", ""});  // no MIME type: listed, but no image item
    result.files.push_back({"a.log", "/up/1_a.log", "text/plain", 1048575});
    result.files.push_back({"b.bin", "/up/2_b.bin", "application/octet-stream", 1048576});
    auto content = compose_tool_result(result, nullptr);

    EXPECT_EQ(text_of(content),
              "=== 用户反馈 ===\n看图\n"
              "\n=== 图片附件概要 ===\n共 2 张图片：\n"
              "  1. shot.jpg (image/jpeg, ~3.0 KB)\n"
              "  2. image (image/png, ~0.1 KB)\n"
              "\n=== 文件附件 ===\n共 2 个文件：\n"
              "  1. a.log (text/plain, 1024.0 KB)\n"
              "     文件路径: /up/1_a.log\n"
              "  2. b.bin (application/octet-stream, 1.0 MB)\n"
              "     文件路径: /up/2_b.bin\n"
              "提示: 你可以使用 read_file 工具读取这些文件的内容。\n" + CLOSING);
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[1], (ordered_json{{"type", "image"}, {"data", std::string(4096, 'A')}, {"mimeType", "image/jpeg"}}));
}

// Characters (code points) of a text less the user's reply, as the budget counts them.
std::size_t length_without(const std::string& text, const std::string& reply) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    std::size_t reply_count = 0;
    for (unsigned char c : reply) reply_count += (c & 0xC0) != 0x80;
    return count - reply_count;
}

// A conversation of `rounds` reports of about 7.5 KB (mixed Chinese and ASCII), each answered,
// and then the reply being composed; report i starts with "REPORT i:".
ordered_json long_conversation(int rounds, const std::string& reply) {
    ordered_json messages = ordered_json::array();
    for (int i = 0; i < rounds; ++i) {
        std::string report = "REPORT " + std::to_string(i) + ":";
        while (report.size() < 7500) report += " 修改了 src/ring_buffer.hpp 的第 " + std::to_string(report.size()) + " 行;";
        messages.push_back({{"role", "ai"}, {"text", report}, {"timestamp", "t"}});
        messages.push_back({{"role", "user"}, {"text", i + 1 < rounds ? "继续第 " + std::to_string(i) + " 步" : reply},
                            {"timestamp", "t"}});
    }
    return {{"id", "long"}, {"messages", messages}};
}

TEST(ReplyComposer, ALongConversationStaysWithinTheBudgetWithTheNewestTurnAndTheWholeReply) {
    const std::string reply = "请看这段很长的回复：" + std::string(60000, 'r') + " 结束";
    for (int rounds : {1, 2, 3, 6, 14, 40}) {
        SCOPED_TRACE(rounds);
        const ordered_json conversation = long_conversation(rounds, reply);
        const std::string text = text_of(compose_tool_result({reply, {}, {}, {}}, &conversation));
        EXPECT_LE(length_without(text, reply), RESULT_TEXT_BUDGET);

        // The reply is whole, right after the history block, and the instructions follow it.
        const std::size_t reply_at = text.find("=== 用户反馈 ===\n" + reply + "\n\n提示：");
        ASSERT_NE(reply_at, std::string::npos);
        if (rounds < 2) continue;  // a single round has no history before its reply
        EXPECT_EQ(text.rfind("=== 对话历史结束 ===\n\n", reply_at), reply_at - std::string("=== 对话历史结束 ===\n\n").size());

        // The newest earlier turn (the report the user answers) is there, and whole.
        const std::string newest = conversation["messages"][2 * rounds - 2]["text"].get<std::string>();
        EXPECT_NE(text.find("[🤖 AI]: " + newest + "\n"), std::string::npos);
        // What did not fit is counted, oldest first; what is shown is newest.
        if (rounds >= 6) {
            EXPECT_EQ(text.find("REPORT 0:"), std::string::npos);
            EXPECT_NE(text.find("=== 对话历史上下文 ===\n[已省略更早的 "), std::string::npos);
        }
    }
}

TEST(ReplyComposer, EverythingThatFitsIsKeptAsItWas) {
    const ordered_json conversation = long_conversation(2, "好");
    const std::string text = text_of(compose_tool_result({"好", {}, {}, {}}, &conversation));
    EXPECT_EQ(text.find("已省略"), std::string::npos);
    EXPECT_EQ(text.find("中间省略"), std::string::npos);
    EXPECT_NE(text.find("=== 对话历史上下文 ===\n[🤖 AI]: REPORT 0:"), std::string::npos);
}

TEST(ReplyComposer, ALongMessageAndALongEarlierConversationAreShortenedInTheirMiddle) {
    std::string report = "开头" + std::string(50000, 'x') + "结尾";
    ordered_json conversation{{"messages", ordered_json::array({
        {{"role", "ai"}, {"text", "old report"}},
        {{"role", "user"}, {"text", "old reply"}},
        {{"role", "ai"}, {"text", report}},
        {{"role", "user"}, {"text", "ok"}},
    })}};
    const std::string context = "从前" + std::string(30000, 'c') + "以后";
    const std::string text = text_of(compose_tool_result({"ok", {}, {}, context}, &conversation));
    EXPECT_LE(length_without(text, "ok"), RESULT_TEXT_BUDGET);
    EXPECT_NE(text.find("[🤖 AI]: 开头xxx"), std::string::npos);
    EXPECT_NE(text.find("xxx结尾\n"), std::string::npos);
    EXPECT_NE(text.find(" 字]…\n"), std::string::npos);
    EXPECT_NE(text.find("\n…[中间省略 "), std::string::npos);
    EXPECT_NE(text.find("=== 用户从历史对话继续 ===\n从前ccc"), std::string::npos);
    EXPECT_NE(text.find("ccc以后\n=== 历史对话上下文结束 ===\n"), std::string::npos);
    EXPECT_NE(text.find("[已省略更早的 2 条消息]"), std::string::npos);
}

TEST(ReplyComposer, ManyAttachmentsAreCountedOnceTheyNoLongerFit) {
    FeedbackResult result{"附件很多", {}, {}, {}};
    for (int i = 0; i < 400; ++i)
        result.files.push_back({"file" + std::to_string(i) + ".txt", "/uploads/" + std::string(80, 'p') + std::to_string(i),
                                "text/plain", 10});
    for (int i = 0; i < 200; ++i) result.unsaved_files.push_back(std::string(120, 'n') + ": too large");
    const ordered_json conversation = long_conversation(10, "附件很多");
    const std::string text = text_of(compose_tool_result(result, &conversation));
    EXPECT_LE(length_without(text, "附件很多"), RESULT_TEXT_BUDGET);
    EXPECT_NE(text.find("共 400 个文件：\n  1. file0.txt"), std::string::npos);
    EXPECT_NE(text.find("个文件未列出\n提示: 你可以使用 read_file 工具读取这些文件的内容。"), std::string::npos);
    EXPECT_NE(text.find("[🤖 AI]: REPORT 9:"), std::string::npos);  // the newest report still has room
}

}  // namespace
}  // namespace zelk
