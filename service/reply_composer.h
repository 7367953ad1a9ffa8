#pragma once
// Builds the tool result of zelk_back from the user's reply.
#include <cstddef>

#include <nlohmann/json.hpp>

#include "store/feedback_result.h"

namespace zelk {

// The text of a result, less the user's own reply, stays within this many characters, so
// that clients which cap a tool's output pass the whole of it on to the model.
inline constexpr std::size_t RESULT_TEXT_BUDGET = 20000;

// `conversation` is the current conversation record, or null when the store has none.
// Returns the content items: one text item, then one image item per usable image. The
// reply's text and images are moved into them.
nlohmann::ordered_json compose_tool_result(FeedbackResult result, const nlohmann::ordered_json* conversation);

}  // namespace zelk
