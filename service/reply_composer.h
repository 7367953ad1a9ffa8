#pragma once
// Builds the tool result of zelk_back from the user's reply.
#include <nlohmann/json.hpp>

#include "store/feedback_result.h"

namespace zelk {

// `conversation` is the current conversation record, or null when the store has none.
// Returns the content items: one text item, then one image item per usable image.
nlohmann::ordered_json compose_tool_result(const FeedbackResult& result, const nlohmann::ordered_json* conversation);

}  // namespace zelk
