#include "base/local_time.h"

namespace zelk {
namespace {

// The run-time refuses times before 1970; those get their UTC fields, counted here.
std::tm civil_fields(std::time_t time) {
    using namespace std::chrono;
    const sys_seconds when{seconds(time)};
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss clock{when - day};
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(clock.hours().count());
    fields.tm_min = static_cast<int>(clock.minutes().count());
    fields.tm_sec = static_cast<int>(clock.seconds().count());
    fields.tm_wday = static_cast<int>(weekday(day).c_encoding());
    fields.tm_yday = static_cast<int>((day - sys_days{date.year() / January / 1}).count());
    return fields;
}

}  // namespace

std::tm local_calendar(std::time_t time) {
    std::tm fields{};
    if (localtime_s(&fields, &time) != 0) return civil_fields(time);
    return fields;
}

std::tm utc_calendar(std::time_t time) {
    std::tm fields{};
    if (gmtime_s(&fields, &time) != 0) return civil_fields(time);
    return fields;
}

}  // namespace zelk
