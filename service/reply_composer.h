#pragma once
// Builds the tool result of zelk_back from the user's reply.
#include <optional>

#include <nlohmann/json.hpp>

#include "service/feedback_result.h"

namespace zelk {

// `conversation` is the current conversation record, if the store has one.
// Returns the content items: one text item, then one image item per usable image.
nlohmann::ordered_json compose_tool_result(const FeedbackResult& result,
                                           const std::optional<nlohmann::ordered_json>& conversation);

}  // namespace zelk
