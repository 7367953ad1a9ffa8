#pragma once
// Titles and greetings read from the texts of a conversation. Pure functions: all lengths
// count code points, and only a text's first 64 KiB is read.
#include <string>
#include <string_view>

namespace zelk {

// The page puts this into a reply that opens a new conversation; it never counts as its text.
inline constexpr std::string_view NEW_CONVERSATION_MARKER = "[用户发起新对话]";

// Whether an agent's report is a generic greeting or a connection notice.
bool _is_greeting(std::string_view summary);
// A title of 2 to 20 characters from an agent's report, or empty.
std::string _generate_topic(std::string_view summary);
// A title of 2 to 16 characters from the user's reply, or empty.
std::string _generate_topic_from_user(std::string_view feedback);

}  // namespace zelk
