#pragma once
// Saves one conversation, built by the page as an HTML document or plain text, where the
// user chooses through the Save-As dialog, as HTML, text or PDF, then shows the file.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/export_dialog_texts.h"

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

struct ConversationExport {
    std::string_view format;    // "pdf", "html", else plain text
    std::string_view content;   // the document's bytes, written as they are (or printed)
    std::string_view title;     // only for the proposed file name
    std::string_view language;  // the page's, for the dialog's words
};

struct ExportOutcome {
    enum class Kind { Saved, Cancelled, Failed };
    Kind kind = Kind::Failed;
    std::filesystem::path path;  // Saved: the path the user chose
    std::string error;           // Failed: what the user reads; its words are fixed, whatever the language

    static ExportOutcome saved(std::filesystem::path path) { return {Kind::Saved, std::move(path), {}}; }
    static ExportOutcome cancelled() { return {Kind::Cancelled, {}, {}}; }
    static ExportOutcome failed(std::string error) { return {Kind::Failed, {}, std::move(error)}; }
    bool operator==(const ExportOutcome&) const = default;
};

// The dialog, the file (printed first for a PDF), the file manager. Waits until the user has
// chosen and the file is written; showing the file may fail without failing the export.
ExportOutcome export_conversation(const ConversationExport& request);

}  // namespace zelk
