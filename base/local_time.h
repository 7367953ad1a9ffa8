#pragma once
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

namespace zelk {

// Local time as 2025-03-07T14:05:09.123456; the fraction is left out when it is zero.
std::string iso_local_timestamp(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

std::int64_t unix_millis();

// The calendar fields of a time, in the local time zone or in UTC; safe on any thread.
std::tm local_calendar(std::time_t time);
std::tm utc_calendar(std::time_t time);

// The current local time in a strftime format, e.g. "%Y-%m-%d %H:%M:%S".
std::string local_time_text(const char* format);

}  // namespace zelk
