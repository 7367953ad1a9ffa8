#pragma once
// HTML to PDF through a headless Chromium-family browser: on Linux one found on PATH, on
// Windows Edge.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

struct ChildRun;

// Linux: the first of chromium, chromium-browser, google-chrome and microsoft-edge on PATH.
// Windows: Edge, as the registry's App Paths entry names it, else in its install folders.
std::optional<std::filesystem::path> find_browser();

// The run that has `browser` print the file `page` to the file `pdf`; whatever else the
// browser writes goes inside `folder`.
ChildRun browser_print_run(const std::filesystem::path& browser, const std::filesystem::path& page,
                           const std::filesystem::path& pdf, const std::filesystem::path& folder,
                           std::chrono::milliseconds limit);

struct PdfOutcome {
    enum class Kind {
        Printed,    // `pdf` holds the document's bytes
        NoBrowser,  // none found
        TimedOut,   // the browser ran past the limit and was stopped
        NoFile,     // the browser ended without writing a PDF
        Failed,     // our own step failed; `error` tells why
    };
    Kind kind = Kind::Failed;
    std::string pdf;
    std::string error;
};

// Prints `html` in a private temporary folder that is removed again on every outcome.
// `page_name` names the page's file there (a browser may show it as the document's name).
// The browser is stopped after `limit`.
PdfOutcome print_html_to_pdf(std::string_view html, std::string_view page_name, std::chrono::milliseconds limit);

}  // namespace zelk
