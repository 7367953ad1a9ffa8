#include "mcp/task_limits.h"

namespace zelk::mcp {

TaskLimits& task_limits() {
    static TaskLimits limits;
    return limits;
}

}  // namespace zelk::mcp
