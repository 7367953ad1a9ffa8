#pragma once
// POST /api/export: the page's request read leniently, the desktop's export of it, and its
// outcome as the reply the page expects.
#include <nlohmann/json.hpp>

#include "web/feedback_handler.h"

namespace zelk {

// The body's `format` (default "html"), `content`, `title` (default "chat_export") and
// `language`; an empty content is refused before any dialog. The request thread waits here
// until the user has chosen and the file is written. Throws when the body is not a JSON
// object (the request then ends unanswered).
HttpResponse handle_export(const nlohmann::ordered_json& body);

}  // namespace zelk
