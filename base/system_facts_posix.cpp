#include "base/system_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace zelk {

std::string system_name() {
    struct utsname names {};
    return uname(&names) == 0 ? names.sysname : "";
}

std::string machine_name() {
    struct utsname names {};
    return uname(&names) == 0 ? names.machine : "";
}

std::string host_name() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return "";
    return host;
}

}  // namespace zelk
