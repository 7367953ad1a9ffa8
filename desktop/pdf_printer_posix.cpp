#include "desktop/pdf_printer.h"

#include <unistd.h>

#include <system_error>

#include "base/child_process.h"
#include "base/percent_encoding.h"

namespace zelk {

namespace fs = std::filesystem;

std::optional<fs::path> find_browser() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome", "microsoft-edge"}) {
        if (auto path = find_program(name)) return path;
    }
    return std::nullopt;
}

ChildRun browser_print_run(const fs::path& browser, const fs::path& page, const fs::path& pdf, const fs::path& folder,
                           std::chrono::milliseconds limit) {
    // The browser's own temporary files and profile go inside the folder too, so removing
    // it leaves nothing; the flags keep printing from contacting any network service.
    const fs::path browser_tmp = folder / "tmp";
    std::error_code tmp_error;
    fs::create_directory(browser_tmp, tmp_error);
    ChildRun run{.program = browser,
                 .args = {"--headless", "--disable-gpu", "--print-to-pdf=" + pdf.string(), "--no-pdf-header-footer",
                          "--user-data-dir=" + (folder / "profile").string(), "--no-first-run",
                          "--disable-background-networking", "--disable-component-update"},
                 .time_limit = limit,
                 .capture_stderr = true,
                 .environment = {{"TMPDIR", browser_tmp.string()}}};
    // The browser's sandbox refuses to run as root; only then is it turned off.
    if (::geteuid() == 0) run.args.push_back("--no-sandbox");
    run.args.push_back(file_url(page.string()));
    return run;
}

}  // namespace zelk
