// POST /api/export over a real loopback server, with stand-in programs first on PATH for the
// save dialog (zenity), the browser and the file manager (gdbus, xdg-open), and one real PDF
// printed by Chromium.
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "base/child_process.h"
#include "base/json_file.h"
#include "base/percent_encoding.h"
#include "desktop/conversation_export.h"
#include "desktop/pdf_printer.h"
#include "web/chat_export.h"
#include "web/connection_limits.h"
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

namespace fs = std::filesystem;

// Limits no stand-in comes near, however loaded the machine; each slow case shortens its own.
const ExportLimits GENEROUS{.dialog = 10s, .pdf = 10s, .show = 10s};

constexpr const char* EDGE_MISSING = "未找到 Edge 浏览器，无法生成 PDF";

std::string reply_text(bool success, const std::string& member, const std::string& value) {
    return dump_line(ordered_json{{"success", success}, {member, value}});
}
std::string failure(const std::string& error) { return reply_text(false, "error", error); }

// The NUL-separated arguments a stand-in recorded.
std::vector<std::string> recorded_args(const fs::path& file) {
    std::vector<std::string> args;
    const std::string text = read_text(file);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        args.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return args;
}

bool wait_for_file(const fs::path& file, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path());
    return found;
}

class ChatExportTest : public ::testing::Test {
protected:
    ChatExportTest()
        : bin_(root_ / "bin"), home_(root_ / "home"), documents_(home_ / "Documents"), tmp_(root_ / "tmp"),
          out_(root_ / "out") {
        for (const fs::path& dir : {bin_, documents_, tmp_, out_}) fs::create_directories(dir);
    }

    void SetUp() override {
        set_export_limits(GENEROUS);
        standin("gdbus", "exit 0");
        service_.start_web();
    }
    void TearDown() override { set_export_limits({}); }

    // A stand-in program in the folder first on PATH; it records its arguments in <name>.args,
    // which appears whole (a detached stand-in may still be writing when a test looks).
    void standin(const std::string& name, const std::string& behaviour) {
        const fs::path script = bin_ / name;
        const std::string args = (root_ / (name + ".args")).string();
        write_text(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + args + ".part'\n/bin/mv '" +
                               args + ".part' '" + args + "'\n" + behaviour + "\n");
        ::chmod(script.c_str(), 0755);
    }
    void answer_path(const fs::path& chosen) { standin("zenity", "printf '%s\\n' '" + chosen.string() + "'"); }
    std::vector<std::string> args_of(const std::string& name) const { return recorded_args(root_ / (name + ".args")); }
    bool ran(const std::string& name) const { return fs::exists(root_ / (name + ".args")); }

    HttpReply post_export(const ordered_json& body) {
        return post_json(service_.http_port(), "/api/export", body);
    }

    TempDir root_;
    const fs::path bin_, home_, documents_, tmp_, out_;
    WebService service_;  // before TMPDIR changes: its storage lives elsewhere
    ScopedEnv path_{"PATH", bin_.string()};
    ScopedEnv home_env_{"HOME", home_.string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv display_{"DISPLAY", ":99"};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
    ScopedEnv tmpdir_{"TMPDIR", tmp_.string()};
};

TEST_F(ChatExportTest, TheDialogProposesTheSafeTitleWithTheFormatsFilter) {
    standin("zenity", "exit 1");
    std::string sixty, fifty;
    for (int i = 0; i < 60; ++i) sixty += i < 50 ? "文" : "字";
    for (int i = 0; i < 50; ++i) fifty += "文";
    struct Case {
        ordered_json body;
        std::string name;
        std::string filter;
    };
    const std::string html = "--file-filter=HTML 文件 (*.html) | *.html";
    const std::string text = "--file-filter=文本文件 (*.txt) | *.txt";
    const std::string pdf = "--file-filter=PDF 文件 (*.pdf) | *.pdf";
    const Case cases[] = {
        {{{"format", "html"}, {"title", "???"}}, "chat_export.html", html},
        {{{"format", "txt"}, {"title", sixty}}, fifty + ".txt", text},
        {{{"format", "pdf"}, {"title", "周报（草稿）"}}, "周报（草稿）.pdf", pdf},
        {{{"format", "txt"}, {"title", "项目/计划: v1.2\\终稿"}}, "项目计划 v1.2终稿.txt", text},
        {{{"format", "docx"}, {"title", "Report"}}, "Report.txt", text},
        {{{"title", "Report"}}, "Report.html", html},
        {{{"format", "html"}}, "chat_export.html", html},
        {{{"format", "html"}, {"title", 42}}, "chat_export.html", html},
        {{{"format", "txt"}, {"title", "  Say \"hi\" $HOME; `rm` 'x' <b>|*?  "}}, "Say hi HOME rm x b.txt", text},
        {{{"format", "txt"}, {"title", "Ünïcödé ٣ Ⅻ ½ 😀 a_b-c.d"}}, "Ünïcödé ٣ Ⅻ ½  a_b-c.d.txt", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.dump());
        ordered_json body = c.body;
        body["content"] = "x";
        const HttpReply reply = post_export(body);
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(reply.body, failure("cancelled"));
        EXPECT_EQ(args_of("zenity"),
                  (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=导出对话",
                                            "--filename=" + (documents_ / c.name).string(), c.filter,
                                            "--file-filter=所有文件 (*.*) | *"}));
    }
    EXPECT_TRUE(entries(documents_).empty());
}

TEST_F(ChatExportTest, TheDialogSpeaksThePagesLanguageAndTheRepliesKeepTheirWords) {
    standin("zenity", "exit 1");
    struct Case {
        ordered_json language;  // null: not sent
        std::vector<std::string> words;  // title, then the format's filter and the one for all files
    };
    const Case cases[] = {
        {"en", {"--title=Export conversation", "--file-filter=PDF files (*.pdf) | *.pdf",
                "--file-filter=All files (*.*) | *"}},
        {"de", {"--title=Unterhaltung exportieren", "--file-filter=PDF-Dateien (*.pdf) | *.pdf",
                "--file-filter=Alle Dateien (*.*) | *"}},
        {"zh-TW", {"--title=匯出對話", "--file-filter=PDF 檔案 (*.pdf) | *.pdf", "--file-filter=所有檔案 (*.*) | *"}},
        {"zh-CN", {"--title=导出对话", "--file-filter=PDF 文件 (*.pdf) | *.pdf", "--file-filter=所有文件 (*.*) | *"}},
        {nullptr, {"--title=导出对话", "--file-filter=PDF 文件 (*.pdf) | *.pdf", "--file-filter=所有文件 (*.*) | *"}},
        {"EN", {"--title=导出对话", "--file-filter=PDF 文件 (*.pdf) | *.pdf", "--file-filter=所有文件 (*.*) | *"}},
        {42, {"--title=导出对话", "--file-filter=PDF 文件 (*.pdf) | *.pdf", "--file-filter=所有文件 (*.*) | *"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.dump());
        ordered_json body{{"format", "pdf"}, {"title", "t"}, {"content", "x"}};
        if (!c.language.is_null()) body["language"] = c.language;
        EXPECT_EQ(post_export(body).body, failure("cancelled"));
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
    fs::remove(bin_ / "zenity");
    const HttpReply reply = post_export({{"format", "txt"}, {"content", "x"}, {"language", "en"}});
    EXPECT_EQ(reply.body, failure("对话框错误: the save dialog program zenity was not found on PATH"));
}

TEST_F(ChatExportTest, TheProposedFolderIsTheConfiguredDocumentsFolderElseHome) {
    standin("zenity", "exit 1");
    const fs::path config = root_ / "config";
    fs::create_directories(config);
    fs::create_directories(home_ / "Dokumente");
    ScopedEnv config_home("XDG_CONFIG_HOME", config.string());
    struct Case {
        std::string user_dirs;  // empty: no file
        bool documents_exists;
        fs::path folder;
    };
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         true, home_ / "Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"" + out_.string() + "\"\n", true, out_},
        {"XDG_DOCUMENTS_DIR=\"$HOME/missing\"\n", true, documents_},
        {"", true, documents_},
        {"", false, home_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user_dirs);
        fs::remove(config / "user-dirs.dirs");
        if (!c.user_dirs.empty()) write_text(config / "user-dirs.dirs", c.user_dirs);
        if (!c.documents_exists) fs::remove(documents_);
        ASSERT_EQ(post_export({{"content", "x"}, {"title", "t"}}).body, failure("cancelled"));
        EXPECT_EQ(args_of("zenity").at(4), "--filename=" + (c.folder / "t.html").string());
    }
}

TEST_F(ChatExportTest, EmptyContentIsRefusedBeforeAnyDialog) {
    answer_path(out_ / "never.txt");
    for (const ordered_json& body : {ordered_json{{"format", "txt"}, {"content", ""}}, ordered_json{{"title", "t"}},
                                     ordered_json{{"content", 12}}, ordered_json::object()}) {
        SCOPED_TRACE(body.dump());
        const HttpReply reply = post_export(body);
        EXPECT_EQ(reply.status, 400u);
        EXPECT_EQ(reply.body, failure("No content"));
    }
    const HttpReply unreadable = http_post(service_.http_port(), "/api/export", "{not json");
    EXPECT_EQ(unreadable.status, 400u);
    EXPECT_EQ(unreadable.body, failure("No content"));
    EXPECT_FALSE(ran("zenity"));
    EXPECT_TRUE(entries(out_).empty());
}

TEST_F(ChatExportTest, DialogOutcomesOtherThanAPathWriteNothing) {
    struct Case {
        std::string name;
        std::optional<std::string> zenity;  // nullopt: none on PATH
        std::optional<std::string> display;
        unsigned status;
        std::string error;
        std::chrono::milliseconds limit = GENEROUS.dialog;
    };
    const Case cases[] = {
        {"cancelled", "exit 1", ":99", 200, "cancelled"},
        {"closed without a name", "printf '\\n'; exit 0", ":99", 200, "cancelled"},
        {"Wayland only", "exit 1", std::nullopt, 200, "cancelled"},
        {"failed", "echo broken >&2; exit 255", ":99", 500, "对话框错误: zenity exited with status 255"},
        {"killed", "kill -KILL $$", ":99", 500, "对话框错误: zenity was ended by signal 9 (Killed)"},
        {"relative answer", "echo out/x.txt", ":99", 500, "对话框错误: zenity answered a path that is not absolute"},
        {"too slow", "exec /bin/sleep 30", ":99", 500, "对话框错误: zenity did not finish within 0.3 s and was stopped",
         300ms},
        {"not installed", std::nullopt, ":99", 500,
         "对话框错误: the save dialog program zenity was not found on PATH"},
        {"display unreachable",
         "echo '(zenity:7): Gtk-WARNING **: 10:02:03.456: cannot open display: :99' >&2; exit 1", ":99", 500,
         "对话框错误: zenity cannot open the display :99"},
        {"no display", "exit 1", "", 500,
         "对话框错误: no graphical display to show the save dialog on (DISPLAY and WAYLAND_DISPLAY are not set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_export_limits({.dialog = c.limit, .pdf = GENEROUS.pdf, .show = GENEROUS.show});
        fs::remove(bin_ / "zenity");
        fs::remove(root_ / "zenity.args");
        if (c.zenity) standin("zenity", *c.zenity);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.display ? std::nullopt : std::optional<std::string>("wayland-0"));
        const auto started = std::chrono::steady_clock::now();
        const HttpReply reply = post_export({{"format", "txt"}, {"content", "text"}, {"title", "t"}});
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.limit + 3s);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, failure(c.error));
        EXPECT_EQ(ran("zenity"), c.zenity && c.display != "");
        EXPECT_TRUE(entries(out_).empty());
    }
}

TEST_F(ChatExportTest, TheRealDialogOnAnUnreachableDisplayIsAnErrorNotACancel) {
    const auto zenity = [] {
        ScopedEnv path("PATH", "/usr/local/bin:/usr/bin:/bin");
        return find_program("zenity");
    }();
    if (!zenity) GTEST_SKIP() << "zenity is not installed; its exit on an unreachable display is not checked";
    fs::create_symlink(*zenity, bin_ / "zenity");
    ScopedEnv display("DISPLAY", ":4711");
    const HttpReply reply = post_export({{"content", "x"}});
    EXPECT_EQ(reply.status, 500u);
    EXPECT_EQ(reply.body, failure("对话框错误: zenity cannot open the display :4711"));
}

TEST_F(ChatExportTest, HtmlAndTextAreWrittenByteForByteAndTheFileIsShown) {
    const std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"></head>\n<body>\n"
                             "<p>你好 &amp; world</p>\n\n<pre>line\r\nkept</pre>\n</body></html>";
    const std::string text = "对话导出\n========\n\n[AI] 2025-03-07 14:05\n完成了\n\n[用户] ok\ttab";
    fs::create_directories(out_ / "我的 文件");
    struct Case {
        std::string format;
        std::string content;
        fs::path target;
        std::optional<unsigned> existing_mode;  // a file there before, with this mode
        unsigned mode;
    };
    const Case cases[] = {
        {"html", html, out_ / "我的 文件" / "对话 #1.html", std::nullopt, 0644},
        {"txt", text, out_ / "chat.txt", std::nullopt, 0644},
        {"docx", text, out_ / "chat.txt", 0600, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        if (c.existing_mode) {
            write_text(c.target, "older, longer content that must not survive");
            ::chmod(c.target.c_str(), *c.existing_mode);
        }
        answer_path(c.target);
        const HttpReply reply = post_export({{"format", c.format}, {"content", c.content}, {"title", "t"}});
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(reply.body, reply_text(true, "path", c.target.string()));
        EXPECT_EQ(read_text(c.target), c.content);
        EXPECT_EQ(mode_of(c.target), c.mode);
        EXPECT_EQ(args_of("gdbus"),
                  (std::vector<std::string>{"call", "--session", "--dest", "org.freedesktop.FileManager1",
                                            "--object-path", "/org/freedesktop/FileManager1", "--method",
                                            "org.freedesktop.FileManager1.ShowItems",
                                            "['" + file_url(c.target.string()) + "']", ""}));
    }
    EXPECT_EQ(file_url((out_ / "我的 文件" / "对话 #1.html").string()),
              "file://" + out_.string() + "/%E6%88%91%E7%9A%84%20%E6%96%87%E4%BB%B6/"
                                          "%E5%AF%B9%E8%AF%9D%20%231.html");
    EXPECT_EQ(entries(out_ / "我的 文件").size(), 1u);  // no temporary file left beside it
}

TEST_F(ChatExportTest, AFileThatCannotBeWrittenIsAnError) {
    answer_path(out_ / "missing" / "chat.txt");
    const HttpReply reply = post_export({{"format", "txt"}, {"content", "x"}});
    EXPECT_EQ(reply.status, 500u);
    EXPECT_EQ(reply.body, failure("Cannot write " + (out_ / "missing" / "chat.txt").string() +
                                  ": No such file or directory"));
    EXPECT_FALSE(ran("gdbus"));
}

TEST_F(ChatExportTest, AChosenLinkIsWrittenThroughAndOnlyRegularFilesAreReplaced) {
    const fs::path real = out_ / "real.txt", link = out_ / "link.txt";
    write_text(real, "old");
    fs::create_symlink(real, link);
    answer_path(link);
    EXPECT_EQ(post_export({{"format", "txt"}, {"content", "new"}}).status, 200u);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text(real), "new");

    // A link to a file not there yet makes that file.
    const fs::path dangling = out_ / "dangling.txt";
    fs::create_symlink(out_ / "made.txt", dangling);
    answer_path(dangling);
    EXPECT_EQ(post_export({{"format", "txt"}, {"content", "made"}}).status, 200u);
    EXPECT_EQ(read_text(out_ / "made.txt"), "made");

    const fs::path fifo = out_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", out_ / "to-null");
    for (const fs::path& chosen : {fifo, out_, out_ / "to-null"}) {
        SCOPED_TRACE(chosen);
        answer_path(chosen);
        const HttpReply reply = post_export({{"format", "txt"}, {"content", "x"}});
        EXPECT_EQ(reply.status, 500u);
        EXPECT_NE(reply.body.find("对话框错误: "), std::string::npos) << reply.body;
        EXPECT_NE(reply.body.find("is not a regular file"), std::string::npos) << reply.body;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ChatExportTest, ShowingTheFileMayFailWithoutFailingTheExport) {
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
    const fs::path target = out_ / "shown.txt";
    answer_path(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"gdbus", "xdg-open"}) {
            fs::remove(bin_ / name);
            fs::remove(root_ / (std::string(name) + ".args"));
        }
        if (c.gdbus) standin("gdbus", *c.gdbus);
        if (c.xdg_open) standin("xdg-open", *c.xdg_open);
        set_export_limits({.dialog = GENEROUS.dialog, .pdf = GENEROUS.pdf, .show = c.limit});
        const auto started = std::chrono::steady_clock::now();
        const HttpReply reply = post_export({{"format", "txt"}, {"content", c.name}});
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.limit + 3s);
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(reply.body, reply_text(true, "path", target.string()));
        EXPECT_EQ(read_text(target), c.name);
        if (c.xdg_open) {
            ASSERT_TRUE(wait_for_file(root_ / "xdg-open.args", 5s));
            EXPECT_EQ(args_of("xdg-open"), std::vector<std::string>{out_.string()});
        }
    }
}

TEST_F(ChatExportTest, AnExportMayOutlastTheConnectionsIdleLimit) {
    const auto idle = connection_limits().http_idle;
    connection_limits().http_idle = 200ms;  // the user takes longer than that to choose
    const fs::path target = out_ / "slow.txt";
    standin("zenity", "/bin/sleep 1; printf '%s\\n' '" + target.string() + "'");
    const HttpReply reply = post_export({{"format", "txt"}, {"content", "x"}});
    connection_limits().http_idle = idle;
    EXPECT_EQ(reply.body, reply_text(true, "path", target.string()));
}

TEST_F(ChatExportTest, TheBrowserIsTheFirstChromiumFamilyProgramOnPath) {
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
        for (const auto& entry : entries(bin_)) fs::remove(entry);
        for (const std::string& name : c.installed) standin(name, "exit 0");
        const auto found = find_browser();
        EXPECT_EQ(found, c.found ? std::optional<fs::path>(bin_ / *c.found) : std::nullopt);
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

TEST_F(ChatExportTest, APdfIsMovedIntoPlaceOnlyWhenTheBrowserMadeOne) {
    const fs::path target = out_ / "report.pdf";
    answer_path(target);
    const std::string html = "<html><body><p>printed</p></body></html>";
    struct Case {
        std::string name;
        std::optional<std::string> browser;  // nullopt: none on PATH
        unsigned status;
        std::string body;
        std::string target_after;
        std::chrono::milliseconds limit = GENEROUS.pdf;
    };
    const Case cases[] = {
        {"printed", browser_that("printf '%%PDF-1.4 made' > \"$out\""), 200,
         reply_text(true, "path", target.string()), "%PDF-1.4 made"},
        {"ended without a file", browser_that("exit 0"), 500, failure("PDF 生成失败"), "older PDF"},
        {"wrote an empty file, failed", browser_that(": > \"$out\"; exit 21"), 500, failure("PDF 生成失败"),
         "older PDF"},
        // A browser leaves folders of its own in TMPDIR; they go with the private folder.
        {"too slow", browser_that("/bin/mkdir \"$TMPDIR/org.chromium.Chromium.x\"; printf partial > \"$out\"; "
                                  "exec /bin/sleep 30"),
         500, failure("PDF 生成超时"), "older PDF", 500ms},
        {"no browser", std::nullopt, 500, failure(EDGE_MISSING), "older PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_export_limits({.dialog = GENEROUS.dialog, .pdf = c.limit, .show = GENEROUS.show});
        write_text(target, "older PDF");
        for (const char* file : {"chromium", "chromium.page", "chromium.modes"}) fs::remove(bin_ / file);
        if (c.browser) standin("chromium", *c.browser);
        const HttpReply reply = post_export({{"format", "pdf"}, {"content", html}, {"title", "Weekly report"}});
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(read_text(target), c.target_after);
        EXPECT_TRUE(entries(tmp_).empty()) << "the private folder stays behind";
        if (!c.browser) continue;
        // The page the browser was given, in a folder and file only we can read.
        EXPECT_EQ(read_text(bin_ / "chromium.page"), html);
        EXPECT_EQ(read_text(bin_ / "chromium.modes"), "700\n600\n");
        const std::vector<std::string> args = args_of("chromium");
        ASSERT_GE(args.size(), 6u);
        EXPECT_EQ(args[0], "--headless");
        EXPECT_EQ(args[1], "--disable-gpu");
        EXPECT_EQ(args[3], "--no-pdf-header-footer");
        const fs::path folder = fs::path(args[2].substr(args[2].find('=') + 1)).parent_path();
        EXPECT_EQ(folder.parent_path(), tmp_);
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

TEST_F(ChatExportTest, ChromiumPrintsTheConversationChineseIncluded) {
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

    ScopedEnv path("PATH", bin_.string() + ":" + system_path);  // stand-ins for the dialog and file manager
    set_export_limits({.dialog = GENEROUS.dialog, .pdf = 60s, .show = GENEROUS.show});
    const fs::path target = out_ / "对话.pdf";
    answer_path(target);
    const std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>对话导出</title></head><body>"
        "<h1>登录页面重构</h1><p>Exported conversation 4711</p><pre>用户：请继续优化</pre></body></html>";
    const ordered_json body = {{"format", "pdf"}, {"content", html}, {"title", "登录页面重构"}};
    const HttpReply reply =
        http_post(service_.http_port(), "/api/export", body.dump(), {.content_type = "application/json", .io_limit = 90s});
    ASSERT_EQ(reply.status, 200u) << reply.body;
    EXPECT_EQ(reply.body, reply_text(true, "path", target.string()));
    EXPECT_TRUE(read_text(target).starts_with("%PDF-"));

    const ChildOutcome text = run_child({.program = *pdftotext, .args = {target.string(), "-"}, .capture_stdout = true});
    ASSERT_TRUE(text.exited_with(0)) << text.describe("pdftotext");
    for (const char* expected : {"登录页面重构", "Exported conversation 4711", "用户：请继续优化"})
        EXPECT_NE(text.stdout_text.find(expected), std::string::npos) << expected << " not in:\n" << text.stdout_text;
    EXPECT_TRUE(entries(tmp_).empty());
    EXPECT_EQ(processes_naming(tmp_.string()), std::vector<std::string>{}) << "browser processes outlived the export";
}

}  // namespace
}  // namespace zelk::testing
