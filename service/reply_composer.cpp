#include "service/reply_composer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/json_members.h"
#include "mcp/mcp_server.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

namespace {

const char* const CLOSING_INSTRUCTIONS[] = {
    "提示：请处理上述用户请求，然后通过当前使用的交互工具将结果展示给用户。",
    "要求：",
    "1. summary 应包含完整的工作结果（完整文章、完整解答等），而非简短摘要。",
    "2. 直接回答，不要在回复开头重复或列出用户的问题。",
    "3. 每次只调用一次交互工具（严禁在同一回复中多次调用）。",
    "4. timeout 固定传 172800。",
    "5. model_name 必须传入你的模型名称（如 Claude Sonnet 4、GPT-4o 等），不要在 summary 中写模型名称。",
    "6. 调用交互工具后不要再做其他操作，等待用户下一条消息。",
};

std::string one_decimal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

std::string file_size_text(std::int64_t size) {
    if (size < 1048576) return one_decimal(static_cast<double>(size) / 1024) + " KB";
    return one_decimal(static_cast<double>(size) / 1048576) + " MB";
}

void add_history_block(std::vector<std::string>& parts, const ordered_json& conversation) {
    auto messages = conversation.find("messages");
    if (messages == conversation.end() || !messages->is_array() || messages->size() <= 2) return;
    parts.push_back("=== 对话历史上下文 ===");
    for (size_t i = 0; i + 1 < messages->size(); ++i) {
        const ordered_json& message = (*messages)[i];
        if (!message.is_object()) continue;
        std::string label = string_member(message, "role") == "ai" ? "🤖 AI" : "👤 用户";
        std::string part = "[" + label + "]: " + string_member(message, "text");
        auto count = message.find("image_count");
        if (count != message.end() && count->is_number() && count->get<double>() > 0)
            part += " [附带 " + count->dump() + " 张图片]";
        parts.push_back(part);
    }
    parts.push_back("=== 对话历史结束 ===\n");
}

}  // namespace

ordered_json compose_tool_result(const FeedbackResult& result, const ordered_json* conversation) {
    std::vector<std::string> parts;
    if (!result.history_context.empty()) {
        parts.push_back("=== 用户从历史对话继续 ===");
        parts.push_back(result.history_context);
        parts.push_back("=== 历史对话上下文结束 ===\n");
    }
    if (conversation && conversation->is_object()) add_history_block(parts, *conversation);
    parts.push_back("=== 用户反馈 ===\n" + result.feedback);

    if (!result.images.empty()) {
        parts.push_back("\n=== 图片附件概要 ===\n共 " + std::to_string(result.images.size()) + " 张图片：");
        for (size_t i = 0; i < result.images.size(); ++i) {
            const ImageAttachment& image = result.images[i];
            double kb = static_cast<double>(image.data.size()) * 3 / 4 / 1024;
            parts.push_back("  " + std::to_string(i + 1) + ". " + (image.name.empty() ? "image" : image.name) + " (" +
                            (image.mimeType.empty() ? "image/png" : image.mimeType) + ", ~" + one_decimal(kb) + " KB)");
        }
    }
    if (!result.files.empty()) {
        parts.push_back("\n=== 文件附件 ===\n共 " + std::to_string(result.files.size()) + " 个文件：");
        for (size_t i = 0; i < result.files.size(); ++i) {
            const UploadedFile& file = result.files[i];
            parts.push_back("  " + std::to_string(i + 1) + ". " + file.name + " (" + file.mimeType + ", " +
                            file_size_text(file.size) + ")");
            parts.push_back("     文件路径: " + file.path);
        }
        parts.push_back("提示: 你可以使用 read_file 工具读取这些文件的内容。");
    }
    if (!result.unsaved_files.empty()) {
        parts.push_back("\n=== 未能保存的附件 ===\n用户发送了以下 " + std::to_string(result.unsaved_files.size()) +
                        " 个文件，但它们未能保存，你无法读取：");
        for (size_t i = 0; i < result.unsaved_files.size(); ++i)
            parts.push_back("  " + std::to_string(i + 1) + ". " + result.unsaved_files[i]);
    }
    std::string closing = "\n";
    for (const char* line : CLOSING_INSTRUCTIONS) closing += std::string("\n") + line;
    parts.push_back(closing.substr(1));  // an empty line, then the instructions

    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? "\n" : "") + parts[i];

    ordered_json content = ordered_json::array({mcp::text_content(text)});
    for (const ImageAttachment& image : result.images) {
        if (image.data.empty() || image.mimeType.empty()) continue;
        content.push_back({{"type", "image"}, {"data", image.data}, {"mimeType", image.mimeType}});
    }
    return content;
}

}  // namespace zelk
