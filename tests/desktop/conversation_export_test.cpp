// The export called directly, with stand-in programs first on PATH for the save dialog
// (zenity), the browser and the file manager (gdbus, xdg-open), and one real PDF printed by
// Chromium. The reply the page gets for each outcome is tested with the route.
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "base/child_process.h"
#include "base/json_file.h"
#include "base/percent_encoding.h"
#include "desktop/conversation_export.h"
#include "desktop/export_standins.h"
#include "desktop/pdf_printer.h"

namespace zelk::testing {
namespace {

namespace fs = std::filesystem;

class ConversationExportTest : public ::testing::Test, protected ExportStandins {};

TEST_F(ConversationExportTest, TheDialogProposesTheSafeTitleWithTheFormatsFilter) {
    standin("zenity", "exit 1");
    std::string sixty, fifty;
    for (int i = 0; i < 60; ++i) sixty += i < 50 ? "文" : "字";
    for (int i = 0; i < 50; ++i) fifty += "文";
    struct Case {
        ConversationExport request;
        std::string name;
        std::string filter;
    };
    const std::string html = "--file-filter=HTML 文件 (*.html) | *.html";
    const std::string text = "--file-filter=文本文件 (*.txt) | *.txt";
    const std::string pdf = "--file-filter=PDF 文件 (*.pdf) | *.pdf";
    const Case cases[] = {
        {{"html", "x", "???"}, "chat_export.html", html},
        {{"txt", "x", sixty}, fifty + ".txt", text},
        {{"pdf", "x", "周报（草稿）"}, "周报（草稿）.pdf", pdf},
        {{"txt", "x", "项目/计划: v1.2\\终稿"}, "项目计划 v1.2终稿.txt", text},
        {{"docx", "x", "Report"}, "Report.txt", text},
        {{"html", "x", ""}, "chat_export.html", html},
        {{"txt", "x", "  Say \"hi\" $HOME; `rm` 'x' <b>|*?  "}, "Say hi HOME rm x b.txt", text},
        {{"txt", "x", "Ünïcödé ٣ Ⅻ ½ 😀 a_b-c.d"}, "Ünïcödé ٣ Ⅻ ½  a_b-c.d.txt", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request.format) + " " + std::string(c.request.title));
        EXPECT_EQ(export_conversation(c.request), ExportOutcome::cancelled());
        EXPECT_EQ(args_of("zenity"),
                  (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=导出对话",
                                            "--filename=" + (documents / c.name).string(), c.filter,
                                            "--file-filter=所有文件 (*.*) | *"}));
    }
    EXPECT_TRUE(entries(documents).empty());
}

TEST_F(ConversationExportTest, TheDialogSpeaksThePagesLanguageAndTheErrorsKeepTheirWords) {
    standin("zenity", "exit 1");
    struct Case {
        std::string_view language;
        std::vector<std::string> words;  // title, then the format's filter and the one for all files
    };
    const Case cases[] = {
        {"en", {"--title=Export conversation", "--file-filter=PDF files (*.pdf) | *.pdf",
                "--file-filter=All files (*.*) | *"}},
        {"de", {"--title=Unterhaltung exportieren", "--file-filter=PDF-Dateien (*.pdf) | *.pdf",
                "--file-filter=Alle Dateien (*.*) | *"}},
        {"zh-TW", {"--title=匯出對話", "--file-filter=PDF 檔案 (*.pdf) | *.pdf", "--file-filter=所有檔案 (*.*) | *"}},
        {"zh-CN", {"--title=导出对话", "--file-filter=PDF 文件 (*.pdf) | *.pdf", "--file-filter=所有文件 (*.*) | *"}},
        {"", {"--title=导出对话", "--file-filter=PDF 文件 (*.pdf) | *.pdf", "--file-filter=所有文件 (*.*) | *"}},
        {"EN", {"--title=导出对话", "--file-filter=PDF 文件 (*.pdf) | *.pdf", "--file-filter=所有文件 (*.*) | *"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(export_conversation({"pdf", "x", "t", c.language}), ExportOutcome::cancelled());
        const std::vector<std::string> args = args_of("zenity");
        ASSERT_EQ(args.size(), 7u);
        EXPECT_EQ((std::vector<std::string>{args[3], args[5], args[6]}), c.words);
    }
    // Every language the page offers has its own words, and each names its pattern.
    std::set<std::string_view> titles;
    for (const char* language : {"en", "zh-CN", "zh-TW", "ja", "th", "de", "vi", "ko", "es", "ms"}) {
        const ExportDialogTexts& words = export_dialog_texts(language);
        titles.insert(words.title);
        EXPECT_NE(words.pdf_files.find("(*.pdf)"), std::string_view::npos) << language;
        EXPECT_NE(words.html_files.find("(*.html)"), std::string_view::npos) << language;
        EXPECT_NE(words.text_files.find("(*.txt)"), std::string_view::npos) << language;
        EXPECT_NE(words.all_files.find("(*.*)"), std::string_view::npos) << language;
    }
    EXPECT_EQ(titles.size(), 10u);

    // What the page shows of a failure keeps its fixed words, whatever the language.
    fs::remove(bin / "zenity");
    EXPECT_EQ(export_conversation({"txt", "x", "t", "en"}),
              ExportOutcome::failed("对话框错误: the save dialog program zenity was not found on PATH"));
}

TEST_F(ConversationExportTest, TheProposedFolderIsTheConfiguredDocumentsFolderElseHome) {
    standin("zenity", "exit 1");
    const fs::path config = root / "config";
    fs::create_directories(config);
    fs::create_directories(home / "Dokumente");
    ScopedEnv config_home("XDG_CONFIG_HOME", config.string());
    struct Case {
        std::string user_dirs;  // empty: no file
        bool documents_exists;
        fs::path folder;
    };
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         true, home / "Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"" + out.string() + "\"\n", true, out},
        {"XDG_DOCUMENTS_DIR=\"$HOME/missing\"\n", true, documents},
        {"", true, documents},
        {"", false, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user_dirs);
        fs::remove(config / "user-dirs.dirs");
        if (!c.user_dirs.empty()) write_text(config / "user-dirs.dirs", c.user_dirs);
        if (!c.documents_exists) fs::remove(documents);
        ASSERT_EQ(export_conversation({"html", "x", "t"}), ExportOutcome::cancelled());
        EXPECT_EQ(args_of("zenity").at(4), "--filename=" + (c.folder / "t.html").string());
    }
}

TEST_F(ConversationExportTest, DialogOutcomesOtherThanAPathWriteNothing) {
    struct Case {
        std::string name;
        std::optional<std::string> zenity;  // nullopt: none on PATH
        std::optional<std::string> display;
        ExportOutcome outcome;
        std::chrono::milliseconds limit = GENEROUS.dialog;
    };
    const Case cases[] = {
        {"cancelled", "exit 1", ":99", ExportOutcome::cancelled()},
        {"closed without a name", "printf '\\n'; exit 0", ":99", ExportOutcome::cancelled()},
        {"Wayland only", "exit 1", std::nullopt, ExportOutcome::cancelled()},
        {"failed", "echo broken >&2; exit 255", ":99",
         ExportOutcome::failed("对话框错误: zenity exited with status 255")},
        {"killed", "kill -KILL $$", ":99", ExportOutcome::failed("对话框错误: zenity was ended by signal 9 (Killed)")},
        {"relative answer", "echo out/x.txt", ":99",
         ExportOutcome::failed("对话框错误: zenity answered a path that is not absolute")},
        {"too slow", "exec /bin/sleep 30", ":99",
         ExportOutcome::failed("对话框错误: zenity did not finish within 0.3 s and was stopped"), 300ms},
        {"not installed", std::nullopt, ":99",
         ExportOutcome::failed("对话框错误: the save dialog program zenity was not found on PATH")},
        {"display unreachable",
         "echo '(zenity:7): Gtk-WARNING **: 10:02:03.456: cannot open display: :99' >&2; exit 1", ":99",
         ExportOutcome::failed("对话框错误: zenity cannot open the display :99")},
        {"no display", "exit 1", "",
         ExportOutcome::failed("对话框错误: no graphical display to show the save dialog on (DISPLAY and WAYLAND_DISPLAY are not set)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_export_limits({.dialog = c.limit, .pdf = GENEROUS.pdf, .show = GENEROUS.show});
        fs::remove(bin / "zenity");
        fs::remove(root / "zenity.args");
        if (c.zenity) standin("zenity", *c.zenity);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.display ? std::nullopt : std::optional<std::string>("wayland-0"));
        const auto started = std::chrono::steady_clock::now();
        const ExportOutcome outcome = export_conversation({"txt", "text", "t"});
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.limit + 3s);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(ran("zenity"), c.zenity && c.display != "");
        EXPECT_TRUE(entries(out).empty());
    }
}

TEST_F(ConversationExportTest, TheRealDialogOnAnUnreachableDisplayIsAnErrorNotACancel) {
    const auto zenity = [] {
        ScopedEnv path("PATH", "/usr/local/bin:/usr/bin:/bin");
        return find_program("zenity");
    }();
    if (!zenity) GTEST_SKIP() << "zenity is not installed; its exit on an unreachable display is not checked";
    fs::create_symlink(*zenity, bin / "zenity");
    ScopedEnv display("DISPLAY", ":4711");
    EXPECT_EQ(export_conversation({"html", "x", ""}),
              ExportOutcome::failed("对话框错误: zenity cannot open the display :4711"));
}

TEST_F(ConversationExportTest, HtmlAndTextAreWrittenByteForByteAndTheFileIsShown) {
    const std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"></head>\n<body>\n"
                             "<p>你好 &amp; world</p>\n\n<pre>line\r\nkept</pre>\n</body></html>";
    const std::string text = "对话导出\n========\n\n[AI] 2025-03-07 14:05\n完成了\n\n[用户] ok\ttab";
    fs::create_directories(out / "我的 文件");
    struct Case {
        std::string format;
        std::string content;
        fs::path target;
        std::optional<unsigned> existing_mode;  // a file there before, with this mode
        unsigned mode;
    };
    const Case cases[] = {
        {"html", html, out / "我的 文件" / "对话 #1.html", std::nullopt, 0644},
        {"txt", text, out / "chat.txt", std::nullopt, 0644},
        {"docx", text, out / "chat.txt", 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        if (c.existing_mode) {
            write_text(c.target, "older, longer content that must not survive");
            ::chmod(c.target.c_str(), *c.existing_mode);
        }
        answer_path(c.target);
        EXPECT_EQ(export_conversation({c.format, c.content, "t"}), ExportOutcome::saved(c.target));
        EXPECT_EQ(read_text(c.target), c.content);
        EXPECT_EQ(mode_of(c.target), c.mode);
        EXPECT_EQ(args_of("gdbus"),
                  (std::vector<std::string>{"call", "--session", "--dest", "org.freedesktop.FileManager1",
                                            "--object-path", "/org/freedesktop/FileManager1", "--method",
                                            "org.freedesktop.FileManager1.ShowItems",
                                            "['" + file_url(c.target.string()) + "']", ""}));
    }
    EXPECT_EQ(file_url((out / "我的 文件" / "对话 #1.html").string()),
              "file://" + out.string() + "/%E6%88%91%E7%9A%84%20%E6%96%87%E4%BB%B6/"
                                          "%E5%AF%B9%E8%AF%9D%20%231.html");
    EXPECT_EQ(entries(out / "我的 文件").size(), 1u);  // no temporary file left beside it
}

TEST_F(ConversationExportTest, AFileThatCannotBeWrittenIsAnError) {
    answer_path(out / "missing" / "chat.txt");
    EXPECT_EQ(export_conversation({"txt", "x", ""}),
              ExportOutcome::failed("Cannot write " + (out / "missing" / "chat.txt").string() +
                                    ": No such file or directory"));
    EXPECT_FALSE(ran("gdbus"));
}

TEST_F(ConversationExportTest, AChosenLinkIsWrittenThroughAndOnlyRegularFilesAreReplaced) {
    const fs::path real = out / "real.txt", link = out / "link.txt";
    write_text(real, "old");
    fs::create_symlink(real, link);
    answer_path(link);
    EXPECT_EQ(export_conversation({"txt", "new", ""}), ExportOutcome::saved(link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text(real), "new");

    // A link to a file not there yet makes that file.
    const fs::path dangling = out / "dangling.txt";
    fs::create_symlink(out / "made.txt", dangling);
    answer_path(dangling);
    EXPECT_EQ(export_conversation({"txt", "made", ""}), ExportOutcome::saved(dangling));
    EXPECT_EQ(read_text(out / "made.txt"), "made");

    const fs::path fifo = out / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", out / "to-null");
    for (const fs::path& chosen : {fifo, out, out / "to-null"}) {
        SCOPED_TRACE(chosen);
        answer_path(chosen);
        const ExportOutcome outcome = export_conversation({"txt", "x", ""});
        EXPECT_EQ(outcome.kind, ExportOutcome::Kind::Failed);
        EXPECT_TRUE(outcome.error.starts_with("对话框错误: ")) << outcome.error;
        EXPECT_NE(outcome.error.find("is not a regular file"), std::string::npos) << outcome.error;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ConversationExportTest, ShowingTheFileMayFailWithoutFailingTheExport) {
    struct Case {
        std::string name;
        std::optional<std::string> gdbus;
        std::optional<std::string> xdg_open;
        std::chrono::milliseconds limit = GENEROUS.show;
    };
    const Case cases[] = {
        {"bus refuses, opener fails", "exit 1", "exit 4"},
        {"bus hangs, no opener", "exec /bin/sleep 30", std::nullopt, 300ms},
        {"neither installed", std::nullopt, std::nullopt},
    };
    const fs::path target = out / "shown.txt";
    answer_path(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"gdbus", "xdg-open"}) {
            fs::remove(bin / name);
            fs::remove(root / (std::string(name) + ".args"));
        }
        if (c.gdbus) standin("gdbus", *c.gdbus);
        if (c.xdg_open) standin("xdg-open", *c.xdg_open);
        set_export_limits({.dialog = GENEROUS.dialog, .pdf = GENEROUS.pdf, .show = c.limit});
        const auto started = std::chrono::steady_clock::now();
        const ExportOutcome outcome = export_conversation({"txt", c.name, ""});
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.limit + 3s);
        EXPECT_EQ(outcome, ExportOutcome::saved(target));
        EXPECT_EQ(read_text(target), c.name);
        if (c.xdg_open) {
            ASSERT_TRUE(wait_for_file(root / "xdg-open.args", 5s));
            EXPECT_EQ(args_of("xdg-open"), std::vector<std::string>{out.string()});
        }
    }
}

TEST_F(ConversationExportTest, TheBrowserIsTheFirstChromiumFamilyProgramOnPath) {
    struct Case {
        std::vector<std::string> installed;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {{"microsoft-edge", "google-chrome"}, "google-chrome"},
        {{"microsoft-edge", "chromium-browser"}, "chromium-browser"},
        {{"chromium-browser", "chromium"}, "chromium"},
        {{"microsoft-edge"}, "microsoft-edge"},
        {{"firefox", "msedge"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed.front());
        for (const auto& entry : entries(bin)) fs::remove(entry);
        for (const std::string& name : c.installed) standin(name, "exit 0");
        const auto found = find_browser();
        EXPECT_EQ(found, c.found ? std::optional<fs::path>(bin / *c.found) : std::nullopt);
    }
}

// Stand-in browsers: each records its arguments and what it found in its private folder.
std::string browser_that(const std::string& then) {
    return "for a in \"$@\"; do case \"$a\" in --print-to-pdf=*) out=\"${a#--print-to-pdf=}\";; esac; done\n"
           "dir=\"${out%/*}\"\n"
           "for page in \"$dir\"/mcp_export_*.html; do /bin/cp \"$page\" \"$0.page\"; "
           "/usr/bin/stat -c '%a' \"$dir\" \"$page\" > \"$0.modes\"; done\n" +
           then;
}

TEST_F(ConversationExportTest, APdfIsMovedIntoPlaceOnlyWhenTheBrowserMadeOne) {
    const fs::path target = out / "report.pdf";
    answer_path(target);
    const std::string html = "<html><body><p>printed</p></body></html>";
    struct Case {
        std::string name;
        std::optional<std::string> browser;  // nullopt: none on PATH
        ExportOutcome outcome;
        std::string target_after;
        std::chrono::milliseconds limit = GENEROUS.pdf;
    };
    const Case cases[] = {
        {"printed", browser_that("printf '%%PDF-1.4 made' > \"$out\""), ExportOutcome::saved(target), "%PDF-1.4 made"},
        {"ended without a file", browser_that("exit 0"), ExportOutcome::failed("PDF 生成失败"), "older PDF"},
        {"wrote an empty file, failed", browser_that(": > \"$out\"; exit 21"), ExportOutcome::failed("PDF 生成失败"),
         "older PDF"},
        // A browser leaves folders of its own in TMPDIR; they go with the private folder.
        {"too slow", browser_that("/bin/mkdir \"$TMPDIR/org.chromium.Chromium.x\"; printf partial > \"$out\"; "
                                  "exec /bin/sleep 30"),
         ExportOutcome::failed("PDF 生成超时"), "older PDF", 500ms},
        {"no browser", std::nullopt, ExportOutcome::failed(EDGE_MISSING), "older PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_export_limits({.dialog = GENEROUS.dialog, .pdf = c.limit, .show = GENEROUS.show});
        write_text(target, "older PDF");
        for (const char* file : {"chromium", "chromium.page", "chromium.modes"}) fs::remove(bin / file);
        if (c.browser) standin("chromium", *c.browser);
        EXPECT_EQ(export_conversation({"pdf", html, "Weekly report"}), c.outcome);
        EXPECT_EQ(read_text(target), c.target_after);
        EXPECT_TRUE(entries(tmp).empty()) << "the private folder stays behind";
        if (!c.browser) continue;
        // The page the browser was given, in a folder and file only we can read.
        EXPECT_EQ(read_text(bin / "chromium.page"), html);
        EXPECT_EQ(read_text(bin / "chromium.modes"), "700\n600\n");
        const std::vector<std::string> args = args_of("chromium");
        ASSERT_GE(args.size(), 6u);
        EXPECT_EQ(args[0], "--headless");
        EXPECT_EQ(args[1], "--disable-gpu");
        EXPECT_EQ(args[3], "--no-pdf-header-footer");
        const fs::path folder = fs::path(args[2].substr(args[2].find('=') + 1)).parent_path();
        EXPECT_EQ(folder.parent_path(), tmp);
        EXPECT_TRUE(folder.filename().string().starts_with("zelk-export-")) << folder;
        EXPECT_EQ(args[2], "--print-to-pdf=" + (folder / "export.pdf").string());
        EXPECT_EQ(args.back(), "file://" + folder.string() + "/mcp_export_Weekly%20report.html");
        const auto has = [&](const std::string& arg) { return std::find(args.begin(), args.end(), arg) != args.end(); };
        EXPECT_TRUE(has("--user-data-dir=" + (folder / "profile").string()));
        EXPECT_EQ(has("--no-sandbox"), ::geteuid() == 0);
    }
}

// Processes whose command line names `text`.
std::vector<std::string> processes_naming(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = read_text(entry.path() / "cmdline");
        if (cmdline.find(text) != std::string::npos) found.push_back(name);
    }
    return found;
}

TEST_F(ConversationExportTest, ChromiumPrintsTheConversationChineseIncluded) {
    const std::string system_path = "/usr/local/bin:/usr/bin:/bin";
    {
        ScopedEnv path("PATH", system_path);
        if (!find_browser()) GTEST_SKIP() << "no Chromium-family browser is installed; the real PDF is not checked";
    }
    const auto pdftotext = [&] {
        ScopedEnv path("PATH", system_path);
        return find_program("pdftotext");
    }();
    ASSERT_TRUE(pdftotext) << "pdftotext (poppler-utils) is needed to read the PDF back";

    ScopedEnv path("PATH", bin.string() + ":" + system_path);  // stand-ins for the dialog and file manager
    set_export_limits({.dialog = GENEROUS.dialog, .pdf = 60s, .show = GENEROUS.show});
    const fs::path target = out / "对话.pdf";
    answer_path(target);
    const std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>对话导出</title></head><body>"
        "<h1>登录页面重构</h1><p>Exported conversation 4711</p><pre>用户：请继续优化</pre></body></html>";
    const ExportOutcome outcome = export_conversation({"pdf", html, "登录页面重构"});
    ASSERT_EQ(outcome, ExportOutcome::saved(target)) << outcome.error;
    EXPECT_TRUE(read_text(target).starts_with("%PDF-"));

    const ChildOutcome text = run_child({.program = *pdftotext, .args = {target.string(), "-"}, .capture_stdout = true});
    ASSERT_TRUE(text.exited_with(0)) << text.describe("pdftotext");
    for (const char* expected : {"登录页面重构", "Exported conversation 4711", "用户：请继续优化"})
        EXPECT_NE(text.stdout_text.find(expected), std::string::npos) << expected << " not in:\n" << text.stdout_text;
    EXPECT_TRUE(entries(tmp).empty());
    EXPECT_EQ(processes_naming(tmp.string()), std::vector<std::string>{}) << "browser processes outlived the export";
}

}  // namespace
}  // namespace zelk::testing
