#include "base/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace zelk {

void fill_secure_random(void* bytes, std::size_t size) {
    auto* next = static_cast<unsigned char*>(bytes);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::getrandom(next + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
}

}  // namespace zelk
