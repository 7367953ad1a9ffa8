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

}  // namespace
}  // namespace zelk
