#include "base/secure_random.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <system_error>

namespace zelk {

void fill_secure_random(void* bytes, std::size_t size) {
    auto* next = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        const ULONG part = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
        const NTSTATUS status = BCryptGenRandom(nullptr, next, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) throw std::system_error(static_cast<int>(status), std::system_category(), "BCryptGenRandom");
        next += part;
        size -= part;
    }
}

}  // namespace zelk
