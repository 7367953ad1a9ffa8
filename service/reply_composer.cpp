#include "service/reply_composer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "base/json_members.h"
#include "base/text_handover.h"
#include "base/utf8.h"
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

std::size_t length_of(std::string_view text) { return utf8::length(text); }

// The text cut down to at most `limit` characters by taking out its middle, with a marker
// that says how much is missing. A text within the limit comes back as it is.
std::string shortened_in_the_middle(std::string_view text, std::size_t limit) {
    const std::size_t total = length_of(text);
    if (total <= limit) return std::string(text);
    // The marker is sized for the largest count it can hold, so the result never exceeds the limit.
    const auto marker_for = [](std::size_t omitted) { return "\n…[中间省略 " + std::to_string(omitted) + " 字]…\n"; };
    const std::size_t marker_length = length_of(marker_for(total));
    const std::size_t kept = limit > marker_length ? limit - marker_length : 0;
    const std::size_t head = kept - kept / 2;
    return std::string(utf8::prefix(text, head)) + marker_for(total - kept) + std::string(utf8::suffix(text, kept / 2));
}

// Lines listed one by one while they fit in `limit` characters; the rest are counted in
// one closing line, so that a reply with many attachments still stays within the budget.
void add_lines_within(std::vector<std::string>& parts, const std::vector<std::string>& lines, std::size_t limit,
                      const char* rest_format) {
    std::size_t used = 0, shown = 0;
    for (; shown < lines.size(); ++shown) {
        const std::size_t line_length = length_of(lines[shown]) + 1;
        if (used + line_length > limit) break;
        used += line_length;
        parts.push_back(lines[shown]);
    }
    if (shown < lines.size()) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, rest_format, lines.size() - shown);
        parts.push_back(buffer);
    }
}

std::string history_line(const ordered_json& message) {
    std::string label = string_member(message, "role") == "ai" ? "🤖 AI" : "👤 用户";
    std::string line = "[" + label + "]: " + string_member(message, "text");
    auto count = message.find("image_count");
    if (count != message.end() && count->is_number() && count->get<double>() > 0)
        line += " [附带 " + count->dump() + " 张图片]";
    return line;
}

// The conversation so far, less its last message (the reply itself), newest messages first
// within `budget` characters: older messages that do not fit are left out with a line that
// says how many, and a message too long for what is left is shortened in its middle.
void add_history_block(std::vector<std::string>& parts, const ordered_json& conversation, std::size_t budget) {
    auto messages = conversation.find("messages");
    if (messages == conversation.end() || !messages->is_array() || messages->size() <= 2) return;
    const std::string header = "=== 对话历史上下文 ===", footer = "=== 对话历史结束 ===\n";
    const auto omitted_line = [](std::size_t count) { return "[已省略更早的 " + std::to_string(count) + " 条消息]"; };
    const std::size_t frame = length_of(header) + length_of(footer) + length_of(omitted_line(messages->size())) + 3;
    std::size_t left = budget > frame ? budget - frame : 0;

    std::vector<std::string> kept;  // newest first
    std::size_t placed_from = messages->size() - 1;  // the messages before this one are still to place
    for (; placed_from > 0; --placed_from) {
        const ordered_json& message = (*messages)[placed_from - 1];
        if (!message.is_object()) continue;
        std::string line = history_line(message);
        const std::size_t line_length = length_of(line) + 1;
        if (line_length <= left) {
            left -= line_length;
            kept.push_back(std::move(line));
            continue;
        }
        // Shortened only where enough of it can be shown to be of use; otherwise it is left out.
        constexpr std::size_t SHORTEST_USEFUL = 400;
        if (left > SHORTEST_USEFUL) {
            kept.push_back(shortened_in_the_middle(line, left - 1));
            --placed_from;
        }
        break;
    }
    std::size_t left_out = 0;
    for (std::size_t i = 0; i < placed_from; ++i) left_out += (*messages)[i].is_object();
    if (kept.empty() && left_out == 0) return;
    parts.push_back(header);
    if (left_out > 0) parts.push_back(omitted_line(left_out));
    parts.insert(parts.end(), kept.rbegin(), kept.rend());
    parts.push_back(footer);
}

}  // namespace

ordered_json compose_tool_result(FeedbackResult result, const ordered_json* conversation) {
    // What follows the reply: the attachments and the instructions. File lists are held to a
    // share of the budget, so that many attachments leave room for the conversation.
    std::vector<std::string> after_reply;
    if (!result.images.empty()) {
        after_reply.push_back("\n=== 图片附件概要 ===\n共 " + std::to_string(result.images.size()) + " 张图片：");
        std::vector<std::string> lines;
        for (size_t i = 0; i < result.images.size(); ++i) {
            const ImageAttachment& image = result.images[i];
            double kb = static_cast<double>(image.data.size()) * 3 / 4 / 1024;
            lines.push_back("  " + std::to_string(i + 1) + ". " + (image.name.empty() ? "image" : image.name) + " (" +
                            (image.mimeType.empty() ? "image/png" : image.mimeType) + ", ~" + one_decimal(kb) + " KB)");
        }
        add_lines_within(after_reply, lines, RESULT_TEXT_BUDGET / 8, "  …另有 %zu 张图片未列出");
    }
    if (!result.files.empty()) {
        after_reply.push_back("\n=== 文件附件 ===\n共 " + std::to_string(result.files.size()) + " 个文件：");
        std::vector<std::string> lines;
        for (size_t i = 0; i < result.files.size(); ++i) {
            const UploadedFile& file = result.files[i];
            lines.push_back("  " + std::to_string(i + 1) + ". " + file.name + " (" + file.mimeType + ", " +
                            file_size_text(file.size) + ")\n     文件路径: " + file.path);
        }
        add_lines_within(after_reply, lines, RESULT_TEXT_BUDGET / 4, "  …另有 %zu 个文件未列出");
        after_reply.push_back("提示: 你可以使用 read_file 工具读取这些文件的内容。");
    }
    if (!result.unsaved_files.empty()) {
        after_reply.push_back("\n=== 未能保存的附件 ===\n用户发送了以下 " + std::to_string(result.unsaved_files.size()) +
                              " 个文件，但它们未能保存，你无法读取：");
        std::vector<std::string> lines;
        for (size_t i = 0; i < result.unsaved_files.size(); ++i)
            lines.push_back("  " + std::to_string(i + 1) + ". " + result.unsaved_files[i]);
        add_lines_within(after_reply, lines, RESULT_TEXT_BUDGET / 8, "  …另有 %zu 个文件未列出");
    }
    std::string closing = "\n";
    for (const char* line : CLOSING_INSTRUCTIONS) closing += std::string("\n") + line;
    after_reply.push_back(closing.substr(1));  // an empty line, then the instructions

    // What is left of the budget goes to the context: first the past conversation the user
    // continues from (at most half when there is a history block too), then the history.
    const std::string reply_header = "=== 用户反馈 ===\n";
    std::size_t used = length_of(reply_header) + 1;
    for (const std::string& part : after_reply) used += length_of(part) + 1;
    std::size_t left = RESULT_TEXT_BUDGET > used ? RESULT_TEXT_BUDGET - used : 0;

    std::vector<std::string> parts;
    if (!result.history_context.empty()) {
        const bool has_history = conversation && conversation->is_object();
        const std::string context_header = "=== 用户从历史对话继续 ===", context_footer = "=== 历史对话上下文结束 ===\n";
        const std::size_t frame = length_of(context_header) + length_of(context_footer) + 3;
        const std::size_t share = has_history ? left / 2 : left;
        std::string context = shortened_in_the_middle(result.history_context, share > frame ? share - frame : 0);
        left -= std::min(left, length_of(context) + frame);
        parts.push_back(context_header);
        parts.push_back(std::move(context));
        parts.push_back(context_footer);
    }
    if (conversation && conversation->is_object()) add_history_block(parts, *conversation, left);
    // The reply, which may be hundreds of megabytes, is moved into the joined text, its pages
    // let go as they are copied.
    const std::size_t reply_at = parts.size();
    parts.push_back(reply_header);
    parts.insert(parts.end(), std::make_move_iterator(after_reply.begin()), std::make_move_iterator(after_reply.end()));

    std::size_t size = result.feedback.size();
    for (const std::string& part : parts) size += part.size() + 1;
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += '\n';
        text += parts[i];
        if (i == reply_at) append_and_release(text, result.feedback);
    }

    ordered_json content = ordered_json::array();
    content.push_back(mcp::text_content(std::move(text)));
    for (ImageAttachment& image : result.images) {
        if (image.data.empty() || image.mimeType.empty()) continue;
        content.push_back(image_content(std::move(image)));
    }
    return content;
}

}  // namespace zelk
