#include "desktop/conversation_export.h"

#include <cerrno>
#include <system_error>

#include "base/diagnostics.h"
#include "base/guarded.h"
#include "base/json_file.h"
#include "base/unicode_regex.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "base/utf8_path.h"
#include "desktop/file_manager.h"
#include "desktop/pdf_printer.h"
#include "desktop/save_dialog.h"
#include "desktop/system_line_ends.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view LOG = "[export] ";
constexpr std::size_t MAX_TITLE_CHARACTERS = 50;

Guarded<ExportLimits>& limits() {
    static Guarded<ExportLimits> value;
    return value;
}

// The user chose the place, so the file is readable like their other files there; a file
// that is replaced keeps its permissions.
fs::perms mode_for(const fs::path& target) {
    std::error_code error;
    if (const fs::file_status existing = fs::status(target, error); fs::is_regular_file(existing))
        return existing.permissions();
    return fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
}

// Where the file is written: through a symbolic link to the file it names (the link stays),
// and only ever over a regular file. nullopt, with `why`, for a device, a FIFO, a folder.
std::optional<fs::path> writable_target(const fs::path& chosen, std::string& why) {
    std::error_code error;
    fs::path target = chosen;
    // Link by link, so that a link to a file not made yet names that file.
    for (int hops = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error || hops == 40) {
            why = "cannot follow the link " + utf8_from_path(chosen) + (error ? ": " + error.message() : "");
            return std::nullopt;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    const fs::file_status status = fs::status(target, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        why = utf8_from_path(target) + " is not a regular file";
        return std::nullopt;
    }
    return target;
}

// Empty when written, else why not.
std::string save(const fs::path& target, std::string_view bytes) {
    if (write_file_atomically(target, bytes, mode_for(target))) return {};
    std::string why = "Cannot write " + utf8_from_path(target) + ": " + std::system_category().message(errno);
    diagnostic(LOG, why);
    return why;
}

}  // namespace

ExportLimits export_limits() { return limits().get(); }
void set_export_limits(const ExportLimits& value) { limits().set(value); }

const ExportFormat& export_format(std::string_view format) {
    static const ExportFormat PDF{".pdf", "*.pdf", &ExportDialogTexts::pdf_files};
    static const ExportFormat HTML{".html", "*.html", &ExportDialogTexts::html_files};
    static const ExportFormat TEXT{".txt", "*.txt", &ExportDialogTexts::text_files};
    if (format == "pdf") return PDF;
    if (format == "html") return HTML;
    return TEXT;
}

std::string safe_export_title(std::string_view title) {
    static const UnicodeRegex UNSAFE(R"([^\p{L}\p{N} \-_.（）]+)");
    const std::string kept =
        text::strip_utf8(UNSAFE.replace_all(title, [](const UnicodeRegex::Match&) { return std::string(); }));
    if (kept.empty()) return "chat_export";
    return std::string(utf8::prefix(kept, MAX_TITLE_CHARACTERS));
}

ExportOutcome export_conversation(const ConversationExport& request) {
    const std::string safe_title = safe_export_title(request.title);
    const ExportFormat& kind = export_format(request.format);
    const ExportLimits limit = export_limits();
    // The dialog speaks the page's language; the errors below keep their fixed words.
    const ExportDialogTexts& words = export_dialog_texts(request.language);
    const FileFilter filters[] = {{words.*kind.filter_name, kind.pattern}, {words.all_files, "*"}};
    const SaveChoice choice =
        ask_save_path(words.title, filters, safe_title + std::string(kind.extension), limit.dialog);
    if (choice.kind == SaveChoice::Kind::Cancelled) return ExportOutcome::cancelled();
    if (choice.kind == SaveChoice::Kind::Failed) {
        diagnostic(LOG, "Save dialog failed: " + choice.error);
        return ExportOutcome::failed("对话框错误: " + choice.error);
    }

    std::string not_writable;
    const std::optional<fs::path> target = writable_target(choice.path, not_writable);
    if (!target) {
        diagnostic(LOG, "Refused the chosen path: " + not_writable);
        return ExportOutcome::failed("对话框错误: " + not_writable);
    }

    std::string written_error;
    if (request.format == "pdf") {
        // Printed privately and moved into place only when it exists: a failed print leaves
        // any older file at the chosen path untouched and is never taken for a success.
        const PdfOutcome pdf =
            print_html_to_pdf(request.content, "mcp_export_" + safe_title + ".html", limit.pdf);
        switch (pdf.kind) {
            case PdfOutcome::Kind::NoBrowser: return ExportOutcome::failed("未找到 Edge 浏览器，无法生成 PDF");
            case PdfOutcome::Kind::TimedOut: return ExportOutcome::failed("PDF 生成超时");
            case PdfOutcome::Kind::NoFile: return ExportOutcome::failed("PDF 生成失败");
            case PdfOutcome::Kind::Failed: return ExportOutcome::failed(pdf.error);
            case PdfOutcome::Kind::Printed: break;
        }
        written_error = save(*target, pdf.pdf);
    } else {
        // HTML and text are text files of the system: UTF-8 without a byte-order mark, its line ends.
        written_error = save(*target, with_system_line_ends(request.content));
    }
    if (!written_error.empty()) return ExportOutcome::failed(written_error);

    show_in_file_manager(choice.path, limit.show);
    return ExportOutcome::saved(choice.path);
}

}  // namespace zelk
