#pragma once
// Bytes from the system's cryptographically secure source.
#include <cstddef>

namespace zelk {

// Fills all `size` bytes; throws std::system_error when the system cannot.
void fill_secure_random(void* bytes, std::size_t size);

}  // namespace zelk
