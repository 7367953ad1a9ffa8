#pragma once
// The pauses and intervals a user or client waits on. Each service reads them when it needs
// them; the defaults are the product's, tests shorten them (directly, or for a spawned
// program through TIME_SCALE_VARIABLE).
#include <chrono>

namespace zelk {

struct Timings {
    // One minute of the wait limit (the setting counts in minutes).
    std::chrono::milliseconds wait_limit_minute = std::chrono::minutes(1);
    // How often a waiting call tells clients with a progress token that it is alive.
    std::chrono::milliseconds progress_interval = std::chrono::seconds(15);
    // The pause between presenting the page and pushing the report to it: the first time the
    // page has to load, later it only has to come forward.
    std::chrono::milliseconds first_presentation_pause = std::chrono::milliseconds(300);
    std::chrono::milliseconds later_presentation_pause = std::chrono::milliseconds(100);
    // One second of the client wait limit (the setting counts in seconds).
    std::chrono::milliseconds client_wait_limit_second = std::chrono::seconds(1);
    // A desktop window hidden this long gives its web view back until it is shown again.
    std::chrono::milliseconds hidden_window_release = std::chrono::minutes(30);
};

// For tests of a spawned program: a factor in (0, 1] that every timing above is multiplied
// by, read once at the first use. Anything else leaves the defaults.
inline constexpr const char* TIME_SCALE_VARIABLE = "ZELK_TEST_TIME_SCALE";

Timings& timings();

}  // namespace zelk
