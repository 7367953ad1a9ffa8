#include "web/connection_limits.h"

namespace zelk {

ConnectionLimits& connection_limits() {
    static ConnectionLimits limits;
    return limits;
}

}  // namespace zelk
