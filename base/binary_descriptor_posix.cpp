#include "base/binary_descriptor.h"

namespace zelk {

void use_binary_mode(int) {}  // descriptors carry bytes as they are here

}  // namespace zelk
