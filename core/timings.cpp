#include "core/timings.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/environment.h"

namespace zelk {
namespace {

std::chrono::milliseconds scaled(std::chrono::milliseconds value, double factor) {
    return std::chrono::milliseconds(std::llround(static_cast<double>(value.count()) * factor));
}

Timings from_environment() {
    Timings result;
    const auto text = nonempty_environment_value(TIME_SCALE_VARIABLE);
    if (!text) return result;
    char* end = nullptr;
    const double factor = std::strtod(text->c_str(), &end);
    if (*end != '\0' || !(factor > 0 && factor <= 1)) return result;
    result.wait_limit_minute = scaled(result.wait_limit_minute, factor);
    result.progress_interval = scaled(result.progress_interval, factor);
    result.first_presentation_pause = scaled(result.first_presentation_pause, factor);
    result.later_presentation_pause = scaled(result.later_presentation_pause, factor);
    result.client_wait_limit_second = scaled(result.client_wait_limit_second, factor);
    result.hidden_window_release = scaled(result.hidden_window_release, factor);
    return result;
}

}  // namespace

Timings& timings() {
    static Timings values = from_environment();
    return values;
}

}  // namespace zelk
