#pragma once
// Moving a large text into another string without holding it twice.
#include <string>

namespace zelk {

// Appends `from` to `to` and leaves `from` empty. The pages of a large `from` are handed back
// to the kernel as soon as they are copied, so that a text of hundreds of megabytes is never
// resident twice; `to` should have its room reserved already.
void append_and_release(std::string& to, std::string& from);

}  // namespace zelk
