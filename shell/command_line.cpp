#include "shell/command_line.h"

#include <cstdio>
#include <cstring>

#include "service/tools.h"

namespace zelk {

namespace {

constexpr const char* USAGE =
    "Usage: mcp-ai-zelk [server | --help | --version]\n"
    "\n"
    "  server      serve MCP on standard input and output, as an editor starts it; the page\n"
    "              opens when the agent first calls zelk_back\n"
    "  (nothing)   show the page of a running server, or a page of its own\n"
    "  --help      print this text\n"
    "  --version   print the version\n";

}  // namespace

std::optional<int> answer_information_request(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("mcp-ai-zelk %s\n", SYSTEM_VERSION);
        return 0;
    }
    if (std::strcmp(argv[1], "server") == 0) return std::nullopt;
    // A mistyped mode must not start a page server that an editor then waits on in vain.
    std::fprintf(stderr, "mcp-ai-zelk: unknown argument '%s'\n%s", argv[1], USAGE);
    return 2;
}

}  // namespace zelk
