#include "base/local_time.h"

namespace zelk {

std::tm local_calendar(std::time_t time) {
    std::tm fields{};
    localtime_r(&time, &fields);
    return fields;
}

std::tm utc_calendar(std::time_t time) {
    std::tm fields{};
    gmtime_r(&time, &fields);
    return fields;
}

}  // namespace zelk
