#pragma once
#include <string_view>

namespace zelk {
// Our logo, embedded at build time from page/logo.png.
extern const std::string_view LOGO_PNG;
}  // namespace zelk
