#pragma once
// The errno that stands for a Windows error code, so that callers test failures the same
// way on every system (Windows only).

namespace zelk {

int errno_from_windows_error(unsigned long error);
// Sets errno from GetLastError().
void set_errno_from_last_error();

}  // namespace zelk
