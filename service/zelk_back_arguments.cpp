#include "service/zelk_back_arguments.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;

struct ArgumentField {
    const char* name;
    const char* type;  // "string" or "integer"
    const char* description;
    const char* text_default;  // for "string"
    int integer_default;       // for "integer"
    // Where a text argument is read to; null for one the call does not read (the wait's
    // limit comes from the settings, whatever the agent asks).
    std::string ZelkBackArguments::*member;
};

const ArgumentField FIELDS[] = {
    {"project_directory", "string", "当前工作区的根目录路径", ".", 0, &ZelkBackArguments::project_directory},
    {"summary", "string", "向用户展示的完整工作结果。应包含完整内容而非简短摘要。", "我已完成了您请求的任务。", 0,
     &ZelkBackArguments::summary},
    {"timeout", "integer", "等待用户反馈的最大秒数", nullptr, 0, nullptr},
    {"model_name", "string", "你正在使用的AI模型名称，例如 Claude Sonnet 4, GPT-4o 等。每次调用都应传入。", "", 0,
     &ZelkBackArguments::model_name},
};

}  // namespace

ordered_json zelk_back_input_schema() {
    ordered_json properties = ordered_json::object();
    for (const ArgumentField& field : FIELDS) {
        properties[field.name] = {{"type", field.type},
                                  {"description", field.description},
                                  {"default", field.text_default ? ordered_json(field.text_default)
                                                                 : ordered_json(field.integer_default)}};
    }
    return {{"type", "object"}, {"properties", std::move(properties)}};
}

ZelkBackArguments read_zelk_back_arguments(ordered_json& arguments) {
    ZelkBackArguments read;
    for (const ArgumentField& field : FIELDS) {
        if (!field.member) continue;
        std::string& out = read.*field.member;
        const auto given = arguments.find(field.name);
        if (given != arguments.end() && given->is_string())
            out = std::move(given->get_ref<std::string&>());
        else
            out = field.text_default;
    }
    return read;
}

}  // namespace zelk
