#include "shell/descriptor_limit.h"

namespace zelk {

// Windows has no per-process limit on open handles to raise: sockets and files are handles,
// bounded only by the system's memory.
void raise_descriptor_limit() {}

}  // namespace zelk
