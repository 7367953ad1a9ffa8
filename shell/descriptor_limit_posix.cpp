#include "shell/descriptor_limit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/diagnostics.h"

namespace zelk {

void raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    const rlim_t was = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        diagnostic("[http] ", "Cannot raise the limit of open files above " + std::to_string(was) + ": " +
                                    std::strerror(errno));
}

}  // namespace zelk
