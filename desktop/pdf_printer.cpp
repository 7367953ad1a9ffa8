#include "desktop/pdf_printer.h"

#include <cerrno>
#include <system_error>

#include "base/child_process.h"
#include "base/diagnostics.h"
#include "base/json_file.h"
#include "base/utf8_path.h"
#include "desktop/private_temp_folder.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view LOG = "[export] ";

std::string last_line(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const std::size_t newline = text.rfind('\n');
    return std::string(newline == std::string_view::npos ? text : text.substr(newline + 1));
}

PdfOutcome not_made(PdfOutcome::Kind kind, std::string error) {
    diagnostic(LOG, "PDF not made: " + error);
    return {kind, {}, std::move(error)};
}
PdfOutcome failed(std::string error) { return not_made(PdfOutcome::Kind::Failed, std::move(error)); }

}  // namespace

PdfOutcome print_html_to_pdf(std::string_view html, std::string_view page_name, std::chrono::milliseconds limit) {
    const PrivateTempFolder folder;
    if (!folder.error().empty()) return failed(folder.error());
    const fs::path page = folder.path() / path_from_utf8(page_name);
    if (!write_file_atomically(page, html))
        return failed("cannot write the page to print: " + std::system_category().message(errno));

    const auto browser = find_browser();
    if (!browser) return {PdfOutcome::Kind::NoBrowser, {}, {}};
    // Printed inside the folder, never straight to the user's path: an older file there is
    // never taken for this print's result.
    const fs::path pdf = folder.path() / "export.pdf";
    const ChildOutcome outcome = run_child(browser_print_run(*browser, page, pdf, folder.path(), limit));
    const std::string browser_name = utf8_from_path(browser->filename());
    if (outcome.kind == ChildOutcome::Kind::TimedOut) {
        diagnostic(LOG, outcome.describe(browser_name));
        return {PdfOutcome::Kind::TimedOut, {}, {}};
    }
    std::error_code error;
    const auto size = fs::file_size(pdf, error);
    if (error || size == 0) {
        std::string why = outcome.describe(browser_name) + " without writing the PDF";
        if (const std::string said = last_line(outcome.stderr_text); !said.empty()) why += " (" + said + ")";
        return not_made(PdfOutcome::Kind::NoFile, std::move(why));
    }
    auto bytes = read_whole_file(pdf);
    if (!bytes) return failed("cannot read the PDF the browser wrote");
    return {PdfOutcome::Kind::Printed, std::move(*bytes), {}};
}

}  // namespace zelk
