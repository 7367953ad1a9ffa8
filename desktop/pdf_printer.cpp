#include "desktop/pdf_printer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "base/child_process.h"
#include "base/diagnostics.h"
#include "base/json_file.h"
#include "base/percent_encoding.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view LOG = "[export] ";

// A folder only we can enter (mkdtemp: 0700, an unpredictable name), removed with all it
// holds when the object goes.
class PrivateTempFolder {
public:
    PrivateTempFolder() {
        const char* tmpdir = std::getenv("TMPDIR");
        const fs::path base = tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp";
        std::string pattern = (base / "zelk-export-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            error_ = "cannot create a temporary folder in " + base.string() + ": " +
                     std::system_category().message(errno);
        }
    }
    ~PrivateTempFolder() {
        if (path_.empty()) return;
        // Processes of a killed browser may still be ending and writing into their profile.
        std::error_code error;
        for (int attempt = 0; attempt < 20; ++attempt) {
            error.clear();
            fs::remove_all(path_, error);
            if (!error) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        diagnostic(LOG, "Cannot remove the temporary folder " + path_.string() + ": " + error.message());
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const fs::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    fs::path path_;
    std::string error_;
};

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

std::optional<fs::path> find_browser() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome", "microsoft-edge"}) {
        if (auto path = find_program(name)) return path;
    }
    return std::nullopt;
}

PdfOutcome print_html_to_pdf(std::string_view html, std::string_view page_name, std::chrono::milliseconds limit) {
    const PrivateTempFolder folder;
    if (!folder.error().empty()) return failed(folder.error());
    const fs::path page = folder.path() / page_name;
    if (!write_file_atomically(page, html))
        return failed("cannot write the page to print: " + std::system_category().message(errno));

    const auto browser = find_browser();
    if (!browser) return {PdfOutcome::Kind::NoBrowser, {}, {}};
    const fs::path pdf = folder.path() / "export.pdf";
    // The browser's own temporary files go inside the folder too, so removing it leaves nothing.
    const fs::path browser_tmp = folder.path() / "tmp";
    std::error_code tmp_error;
    fs::create_directory(browser_tmp, tmp_error);
    ChildRun run{.program = *browser,
                 .args = {"--headless", "--disable-gpu", "--print-to-pdf=" + pdf.string(), "--no-pdf-header-footer",
                          "--user-data-dir=" + (folder.path() / "profile").string(), "--no-first-run",
                          "--disable-background-networking", "--disable-component-update"},
                 .time_limit = limit,
                 .capture_stderr = true,
                 .environment = {{"TMPDIR", browser_tmp.string()}}};
    // The browser's sandbox refuses to run as root; only then is it turned off.
    if (::geteuid() == 0) run.args.push_back("--no-sandbox");
    run.args.push_back(file_url(page.string()));

    const ChildOutcome outcome = run_child(run);
    if (outcome.kind == ChildOutcome::Kind::TimedOut) {
        diagnostic(LOG, outcome.describe(browser->filename().string()));
        return {PdfOutcome::Kind::TimedOut, {}, {}};
    }
    std::error_code error;
    const auto size = fs::file_size(pdf, error);
    if (error || size == 0) {
        std::string why = outcome.describe(browser->filename().string()) + " without writing the PDF";
        if (const std::string said = last_line(outcome.stderr_text); !said.empty()) why += " (" + said + ")";
        return not_made(PdfOutcome::Kind::NoFile, std::move(why));
    }
    auto bytes = read_whole_file(pdf);
    if (!bytes) return failed("cannot read the PDF the browser wrote");
    return {PdfOutcome::Kind::Printed, std::move(*bytes), {}};
}

}  // namespace zelk
