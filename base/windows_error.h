#pragma once
// The errno that stands for a Windows error code, so that callers test failures the same
// way on every system (Windows only).
#include <string>

namespace zelk {

int errno_from_windows_error(unsigned long error);
// Sets errno from GetLastError().
void set_errno_from_last_error();
// The system's own words for GetLastError(), for a message.
std::string last_error_text();

}  // namespace zelk
