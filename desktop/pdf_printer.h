#pragma once
// HTML to PDF through a headless Chromium-family browser found on PATH.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// The first of chromium, chromium-browser, google-chrome and microsoft-edge on PATH.
std::optional<std::filesystem::path> find_browser();

struct PdfOutcome {
    enum class Kind {
        Printed,    // `pdf` holds the document's bytes
        NoBrowser,  // none on PATH
        TimedOut,   // the browser ran past the limit and was stopped
        NoFile,     // the browser ended without writing a PDF
        Failed,     // our own step failed; `error` tells why
    };
    Kind kind = Kind::Failed;
    std::string pdf;
    std::string error;
};

// Prints `html` in a private temporary folder (a fresh mkdtemp folder under TMPDIR, else
// /tmp) that is removed again on every outcome. `page_name` names the page's file there
// (a browser may show it as the document's name). The browser is stopped after `limit`.
PdfOutcome print_html_to_pdf(std::string_view html, std::string_view page_name, std::chrono::milliseconds limit);

}  // namespace zelk
