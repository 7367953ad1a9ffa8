#pragma once
// What the operating system says of itself, in its own words.
#include <string>

namespace zelk {

// The system's name, e.g. "Linux" or "Windows"; empty when it cannot tell.
std::string system_name();
// The processor architecture as the system names it, e.g. "x86_64" (Linux) or "AMD64" (Windows).
std::string machine_name();
// The computer's network name; empty when it cannot tell.
std::string host_name();

}  // namespace zelk
