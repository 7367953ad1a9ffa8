#pragma once
// One-line diagnostics on standard error (standard output carries MCP only).
#include <string_view>

namespace zelk {

// Writes prefix + message + "\n" in one piece; control characters in the message are
// escaped so that text from clients can never break the line.
void diagnostic(std::string_view prefix, std::string_view message);

}  // namespace zelk
