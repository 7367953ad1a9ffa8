#pragma once
// POST /api/export: saves one conversation, built by the page as an HTML document or plain
// text, where the user chooses through the Save-As dialog, as HTML, text or PDF.
#include <chrono>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "web/feedback_handler.h"
#include "web/export_dialog_texts.h"
#include "web/save_dialog.h"

namespace zelk {

struct ExportLimits {
    std::chrono::milliseconds dialog{120'000};  // the user deciding where to save
    std::chrono::milliseconds pdf{30'000};      // the browser printing
    std::chrono::milliseconds show{3'000};      // the file manager taking the request
};
// Process-wide; the tests shorten them.
ExportLimits export_limits();
void set_export_limits(const ExportLimits& limits);

struct ExportFormat {
    std::string_view extension;                        // with its dot
    std::string_view pattern;                          // the dialog's filter, e.g. "*.pdf"
    std::string_view ExportDialogTexts::*filter_name;  // the filter's name in the dialog's texts
};
// "pdf", "html", and plain text for any other value.
const ExportFormat& export_format(std::string_view format);

// The title as a file name: Unicode letters and numbers, space, "-", "_", ".", "（" and "）"
// kept in order, trimmed, "chat_export" when nothing is left, at most 50 characters.
std::string safe_export_title(std::string_view title);

// The whole route: the body's `format`, `content`, `title` and `language` (the page's, for
// the dialog's words), the dialog, the file, the file manager. The request thread waits here until the user has chosen and the file is
// written. Throws when the body is not a JSON object (the request then ends unanswered).
HttpResponse handle_export(const nlohmann::ordered_json& body);

}  // namespace zelk
