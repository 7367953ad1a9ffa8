#pragma once
// UTF-8 and the UTF-16 of the Windows calls. Our code holds UTF-8 and converts only at a
// call into Windows. Invalid input becomes U+FFFD rather than failing.
#include <string>
#include <string_view>

namespace zelk {

std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace zelk
