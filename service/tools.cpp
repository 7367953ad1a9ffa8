#include "service/tools.h"

#include <cctype>

#include "service/rendezvous.h"
#include "service/zelk_back_arguments.h"
#include "base/environment.h"
#include "base/json_file.h"
#include "base/system_facts.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

namespace {

std::string runtime_version() {
    std::string version = "GCC " __VERSION__;
#if __cplusplus >= 202002L
    version += " (C++20)";
#endif
    return version;
}

ordered_json env_or_null(const char* name) {
    const auto value = environment_value(name);
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

bool env_non_empty(const char* name) { return nonempty_environment_value(name).has_value(); }

}  // namespace

ordered_json get_system_info() {
    std::string system = system_name();
    for (char& c : system) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    ordered_json info = ordered_json::object();
    info["平台"] = system;
    info["架构"] = machine_name();
    info["版本"] = SYSTEM_VERSION;
    info["运行时"] = RUNTIME_NAME;
    info[std::string(RUNTIME_NAME) + "版本"] = runtime_version();
    info["主机名"] = host_name();
    info["WSL 环境"] = env_non_empty("WSL_DISTRO_NAME");
    info["远程环境"] = env_non_empty("SSH_CLIENT") || env_non_empty("SSH_CONNECTION");
    info["界面类型"] = "Web UI";
    ordered_json variables = ordered_json::object();
    for (const char* name : {"DISPLAY", "SESSIONNAME", "SSH_CLIENT", "SSH_CONNECTION", "WSL_DISTRO_NAME", "VSCODE_INJECTION"})
        variables[name] = env_or_null(name);
    info["环境变量"] = variables;
    return info;
}

std::unique_ptr<mcp::McpServer> make_mcp_server(ServiceCore& core) {
    auto app = std::make_unique<mcp::McpServer>(SERVER_NAME, SYSTEM_VERSION);

    app->register_tool(
        "zelk_back",
        "[Corvane AI] 向用户展示AI的工作结果，并等待用户通过Corvane AI Web界面提供反馈。当需要通过Corvane "
        "AI与用户交互时使用此工具。每次回复用户时必须调用此工具，不要直接在聊天中回复。",
        zelk_back_input_schema(),
        [&core](ordered_json arguments, mcp::ToolCallContext& ctx) { return zelk_back(core, std::move(arguments), ctx); },
        mcp::TaskSupport::optional);

    app->register_tool(
        "zelk_get_system_info",
        std::string("[Corvane AI] 获取当前系统的环境信息，包括平台、架构、").append(RUNTIME_NAME).append(
            "版本等。此工具属于 Corvane AI 服务器。"),
        {{"type", "object"}, {"properties", ordered_json::object()}},
        [](const ordered_json&, mcp::ToolCallContext&) {
            return ordered_json::array({mcp::text_content(dump_pretty(get_system_info()))});
        });

    app->on_unknown_tool([](const std::string& name, const ordered_json&, mcp::ToolCallContext&) {
        return ordered_json::array({mcp::text_content("未知工具: " + name)});
    });
    return app;
}

}  // namespace zelk
