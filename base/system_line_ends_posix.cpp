#include "base/system_line_ends.h"

namespace zelk {

std::string with_system_line_ends(std::string_view text) { return std::string(text); }

}  // namespace zelk
