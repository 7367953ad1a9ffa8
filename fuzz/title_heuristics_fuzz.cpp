// The title and greeting heuristics on arbitrary text: a title is valid UTF-8, empty or at
// least two characters long, and never longer than its operation allows.
#include "base/utf8.h"
#include "fuzz_support.h"
#include "store/title_heuristics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zelk::fuzz::check;
    const std::string_view input = zelk::fuzz::as_text(data, size);

    (void)zelk::_is_greeting(input);

    const std::string topic = zelk::_generate_topic(input);
    check(zelk::utf8::is_valid(topic), "a report's title is valid UTF-8");
    const std::size_t topic_length = zelk::utf8::length(topic);
    check(topic.empty() || (topic_length >= 2 && topic_length <= 20), "a report's title has 2 to 20 characters");

    const std::string user_topic = zelk::_generate_topic_from_user(input);
    check(zelk::utf8::is_valid(user_topic), "a reply's title is valid UTF-8");
    const std::size_t user_topic_length = zelk::utf8::length(user_topic);
    check(user_topic.empty() || (user_topic_length >= 2 && user_topic_length <= 16),
          "a reply's title has 2 to 16 characters");
    return 0;
}
