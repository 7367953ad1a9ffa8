#pragma once
#include <string_view>

namespace zelk {
// The single page, assembled from page/ at build time.
extern const std::string_view HTML_TEMPLATE;
}  // namespace zelk
