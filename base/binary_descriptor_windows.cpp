#include "base/binary_descriptor.h"

#include <fcntl.h>
#include <io.h>

namespace zelk {

void use_binary_mode(int fd) { _setmode(fd, _O_BINARY); }

}  // namespace zelk
