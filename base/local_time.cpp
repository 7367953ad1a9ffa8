#include "base/local_time.h"

#include <cstdio>

namespace zelk {

std::string iso_local_timestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<microseconds>(when.time_since_epoch());
    auto seconds_part = duration_cast<seconds>(since_epoch);
    auto micros = since_epoch - seconds_part;
    if (micros.count() < 0) {  // before 1970: keep the fraction positive
        micros += seconds(1);
        seconds_part -= seconds(1);
    }
    const std::time_t time = seconds_part.count();
    const std::tm local = local_calendar(time);
    char text[40];
    int size = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (micros.count() != 0) {
        size += std::snprintf(text + size, sizeof text - size, ".%06lld", static_cast<long long>(micros.count()));
    }
    return std::string(text, static_cast<std::size_t>(size));
}

std::string local_time_text(const char* format) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = local_calendar(now);
    char text[64];
    const std::size_t size = std::strftime(text, sizeof text, format, &local);
    return std::string(text, size);
}

std::int64_t unix_millis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace zelk
