// The export on Windows, called directly, with stand-ins first on PATH for the save dialog
// (powershell.exe), the file manager (explorer.exe) and the browser (msedge.exe, found
// through the App Paths key this test writes into the registry and removes again).
#include <windows.h>
#include <aclapi.h>

#include <regex>

#include "base/base64.h"
#include "base/utf8_path.h"
#include "desktop/conversation_export.h"
#include "desktop/export_checks.h"
#include "desktop/private_temp_folder.h"
#include "desktop/save_dialog.h"

namespace zelk::testing {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* EDGE_APP_PATHS = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

fs::path own_folder() {
    wchar_t own[MAX_PATH];
    return fs::path(std::wstring(own, GetModuleFileNameW(nullptr, own, MAX_PATH))).parent_path();
}

bool edge_is_installed() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, EDGE_APP_PATHS, 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return true;
    }
    std::error_code error;
    return fs::exists(L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", error) ||
           fs::exists(L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe", error);
}

// Edge's App Paths entry naming `exe` for the object's lifetime (this prefix has none).
class EdgeAppPath {
public:
    explicit EdgeAppPath(const fs::path& exe) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, EDGE_APP_PATHS, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot write the App Paths key");
        const std::wstring value = exe.wstring();
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    ~EdgeAppPath() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, EDGE_APP_PATHS, KEY_WOW64_64KEY, 0); }
    EdgeAppPath(const EdgeAppPath&) = delete;
    EdgeAppPath& operator=(const EdgeAppPath&) = delete;
};

// The single-quoted literals of a script, and the script with each literal's text taken out.
struct ScriptParts {
    std::vector<std::string> literals;
    std::string shape;
};
ScriptParts split_script(const std::string& script) {
    static const std::regex LITERAL("'([^']*)'");
    ScriptParts parts;
    for (std::sregex_iterator it(script.begin(), script.end(), LITERAL), end; it != end; ++it)
        parts.literals.push_back((*it)[1]);
    parts.shape = std::regex_replace(script, LITERAL, "''");
    return parts;
}

class WindowsExportTest : public ::testing::Test {
protected:
    WindowsExportTest() {
        for (const fs::path& dir : {bin, tmp, out}) fs::create_directories(dir);
        set_export_limits(GENEROUS);
        standin("explorer", "");
    }
    ~WindowsExportTest() override {
        set_export_limits({});
        // A detached Explorer stand-in may still be ending, its program file still in use.
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::error_code error;
            fs::remove_all(root.path(), error);
            if (!error) break;
            Sleep(20);
        }
    }

    // The stand-in program as bin/<name>.exe, doing `behaviour` (see export_standin.cpp).
    void standin(const std::string& name, const std::string& behaviour) const {
        // The program file of a stand-in that was just stopped may be in use a moment longer.
        std::error_code error;
        for (int attempt = 0; attempt < 50; ++attempt, Sleep(20)) {
            fs::copy_file(own_folder() / "export_standin.exe", bin / path_from_utf8(name + ".exe"),
                          fs::copy_options::overwrite_existing, error);
            if (!error) break;
        }
        write_text(bin / path_from_utf8(name + ".behaviour"), behaviour);
    }
    void answer_path(const fs::path& chosen) const { standin("powershell", "print " + utf8_from_path(chosen)); }
    std::vector<std::string> args_of(const std::string& name) const {
        return recorded_args(root / (name + ".args"));
    }
    bool ran(const std::string& name) const { return fs::exists(root / (name + ".args")); }
    // The dialog's Filter, FileName and Title as the script decodes them.
    std::vector<std::string> dialog_values() const {
        const std::vector<std::string> args = args_of("powershell");
        std::vector<std::string> values;
        if (args.size() != 4) return values;
        for (const std::string& literal : split_script(args[3]).literals) {
            if (literal.empty()) continue;  // the empty line of a cancel
            values.push_back(decode_base64(literal));
        }
        return values;
    }

    TempDir root;
    const fs::path bin = root / "bin", tmp = root / "tmp", out = root / "out";

private:
    ScopedEnv path_{"PATH", utf8_from_path(bin)};
    ScopedEnv tmp_{"TMP", utf8_from_path(tmp)};
    ScopedEnv temp_{"TEMP", utf8_from_path(tmp)};
};

TEST_F(WindowsExportTest, TheDialogScriptCarriesItsValuesOnlyAsData) {
    const fs::path chosen = out / path_from_utf8("报告 '$(x)' 😀.txt");
    answer_path(chosen);
    const std::string title = "导出 '$(Remove-Item C:\\x)' ‘’‚‛ \"`n; 😀";
    const std::string name = "a'b ‘c’ $env:PATH \"d\" `e; |f 文.txt";
    const FileFilter filters[] = {{"名 'x' $(y) (*.txt)", "*.txt"}, {"所有文件 (*.*)", "*"}};
    const SaveChoice choice = ask_save_path(title, filters, name, 10s);
    ASSERT_EQ(choice.kind, SaveChoice::Kind::Chosen) << choice.error;
    EXPECT_EQ(choice.path, chosen);

    const std::vector<std::string> args = args_of("powershell");
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{args[0], args[1], args[2]}),
              (std::vector<std::string>{"-WindowStyle", "Hidden", "-Command"}));
    // The script is plain ASCII with no double quote, so the command line carries it intact,
    // and its shape is the same for any values: they stand only inside its literals.
    const std::string& script = args[3];
    EXPECT_TRUE(std::all_of(script.begin(), script.end(), [](char c) { return c > 0 && c != '"'; })) << script;
    EXPECT_EQ(dialog_values(),
              (std::vector<std::string>{"名 'x' $(y) (*.txt)|*.txt|所有文件 (*.*)|*.*", name, title}));
    answer_path(chosen);
    ASSERT_EQ(ask_save_path("t", std::span<const FileFilter>(filters, 1), "n", 10s).kind, SaveChoice::Kind::Chosen);
    EXPECT_EQ(split_script(args_of("powershell")[3]).shape, split_script(script).shape);
    for (const char* piece : {"System.Windows.Forms", "SaveFileDialog", "$d.Filter=", "$d.FileName=", "$d.Title=",
                              "ShowDialog()", "DialogResult]::OK){$r=$d.FileName}", "UTF8.GetBytes($r+[char]10)",
                              "OpenStandardOutput()"})
        EXPECT_NE(script.find(piece), std::string::npos) << piece;
}

TEST_F(WindowsExportTest, TheDialogProposesTheSafeTitleWithTheWindowsFilter) {
    standin("powershell", "print ");
    struct Case {
        ConversationExport request;
        std::vector<std::string> values;  // Filter, FileName, Title
    };
    const Case cases[] = {
        {{"pdf", "x", "周报（草稿）😀 \"$HOME\" 'x'"},
         {"PDF 文件 (*.pdf)|*.pdf|所有文件 (*.*)|*.*", "周报（草稿） HOME x.pdf", "导出对话"}},
        {{"html", "x", "???"}, {"HTML 文件 (*.html)|*.html|所有文件 (*.*)|*.*", "chat_export.html", "导出对话"}},
        {{"docx", "x", "C:\\a/b:c"}, {"文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*", "Cabc.txt", "导出对话"}},
        {{"txt", "x", "Plan", "en"}, {"Text files (*.txt)|*.txt|All files (*.*)|*.*", "Plan.txt", "Export conversation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request.title));
        EXPECT_EQ(export_conversation(c.request), ExportOutcome::cancelled());
        EXPECT_EQ(dialog_values(), c.values);
    }
    EXPECT_TRUE(entries(out).empty());
    EXPECT_FALSE(ran("explorer"));
}

TEST_F(WindowsExportTest, ADialogThatFailsIsAnErrorNotACancel) {
    struct Case {
        std::string behaviour;  // of powershell.exe; empty: there is none
        std::string error;      // what the error starts with
    };
    const Case cases[] = {
        {"", "对话框错误: the save dialog program powershell.exe was not found"},
        {"exit 1", "对话框错误: PowerShell exited with status 1"},
        {"print 报告.txt", "对话框错误: PowerShell answered a path that is not absolute"},
        {"sleep", "对话框错误: PowerShell did not finish within"},
    };
    set_export_limits({.dialog = 500ms, .pdf = 10s, .show = 10s});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::error_code ignored;
        fs::remove(bin / "powershell.exe", ignored);
        if (!c.behaviour.empty()) standin("powershell", c.behaviour);
        const ExportOutcome outcome = export_conversation({"txt", "x", "t"});
        EXPECT_EQ(outcome.kind, ExportOutcome::Kind::Failed);
        EXPECT_TRUE(outcome.error.starts_with(c.error)) << outcome.error;
    }
    EXPECT_TRUE(entries(out).empty());
}

TEST_F(WindowsExportTest, TextIsWrittenWithCrLfAndNoBomAndExplorerSelectsIt) {
    const fs::path chosen = out / path_from_utf8("导出 '$x' 😀.txt");
    for (const std::string_view format : {"txt", "html"}) {
        SCOPED_TRACE(format);
        fs::remove(root / "explorer.args");
        answer_path(chosen);
        const ExportOutcome outcome = export_conversation({format, "第一行\n<p>two</p>\r\n\nend\n", "t"});
        EXPECT_EQ(outcome, ExportOutcome::saved(chosen));
        EXPECT_EQ(read_text(chosen), "第一行\r\n<p>two</p>\r\r\n\r\nend\r\n");
        ASSERT_TRUE(wait_for_file(root / "explorer.args", 10s));
        EXPECT_EQ(args_of("explorer"), (std::vector<std::string>{"/select,", utf8_from_path(chosen)}));
    }
}

TEST_F(WindowsExportTest, APdfIsPrintedByTheEdgeAppPathsNamesAndMovedIntoPlace) {
    if (edge_is_installed()) GTEST_SKIP() << "Edge is installed here; its App Paths key is left alone";
    standin("msedge", "pdf");
    const EdgeAppPath edge(bin / "msedge.exe");
    const fs::path chosen = out / path_from_utf8("周报 😀.pdf");
    answer_path(chosen);
    const std::string html = "<!DOCTYPE html>\n<p>你好 😀</p>\n";
    EXPECT_EQ(export_conversation({"pdf", html, "周报（草稿）"}), ExportOutcome::saved(chosen));
    EXPECT_EQ(read_text(chosen), "%PDF-1.4\n" + html);  // the page as written, LF and all

    const std::vector<std::string> args = args_of("msedge");
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{args[0], args[1], args[3]}),
              (std::vector<std::string>{"--headless", "--disable-gpu", "--no-pdf-header-footer"}));
    ASSERT_TRUE(args[2].starts_with("--print-to-pdf="));
    const fs::path printed = path_from_utf8(args[2].substr(15)), page = path_from_utf8(args[4]);
    EXPECT_EQ(utf8_from_path(page.filename()), "mcp_export_周报（草稿）.html");
    // Printed next to the page in a private folder under TEMP, which is gone again.
    EXPECT_EQ(printed.parent_path(), page.parent_path());
    EXPECT_EQ(page.parent_path().parent_path(), tmp);
    EXPECT_TRUE(entries(tmp).empty());
    ASSERT_TRUE(wait_for_file(root / "explorer.args", 10s));
    EXPECT_EQ(args_of("explorer"), (std::vector<std::string>{"/select,", utf8_from_path(chosen)}));
}

TEST_F(WindowsExportTest, EdgeFoundNowhereIsTheEdgeError) {
    if (edge_is_installed()) GTEST_SKIP() << "Edge is installed here";
    const fs::path chosen = out / "x.pdf";
    answer_path(chosen);
    EXPECT_EQ(export_conversation({"pdf", "<p>x</p>", "t"}), ExportOutcome::failed(EDGE_MISSING));
    // An App Paths entry naming no file counts as none.
    const EdgeAppPath edge(bin / "msedge.exe");
    EXPECT_EQ(export_conversation({"pdf", "<p>x</p>", "t"}), ExportOutcome::failed(EDGE_MISSING));
    EXPECT_TRUE(entries(tmp).empty());
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_FALSE(ran("explorer"));
}

TEST_F(WindowsExportTest, AFailedOrLatePrintIsNeverASuccess) {
    if (edge_is_installed()) GTEST_SKIP() << "Edge is installed here; its App Paths key is left alone";
    const EdgeAppPath edge(bin / "msedge.exe");
    const fs::path chosen = out / "old.pdf";
    write_text(chosen, "%PDF old");
    set_export_limits({.dialog = 10s, .pdf = 1s, .show = 10s});
    const std::pair<std::string, std::string> cases[] = {
        {"exit 3", "PDF 生成失败"},
        {"empty-pdf", "PDF 生成失败"},
        {"sleep", "PDF 生成超时"},
    };
    for (const auto& [behaviour, error] : cases) {
        SCOPED_TRACE(behaviour);
        standin("msedge", behaviour);
        answer_path(chosen);
        EXPECT_EQ(export_conversation({"pdf", "<p>x</p>", "t"}), ExportOutcome::failed(error));
        EXPECT_EQ(read_text(chosen), "%PDF old");
        EXPECT_TRUE(entries(tmp).empty());
    }
    EXPECT_FALSE(ran("explorer"));
}

TEST_F(WindowsExportTest, ThePrivateTemporaryFolderIsInTempAndGoesAwayWithAllItHolds) {
    fs::path made;
    {
        const PrivateTempFolder folder;
        ASSERT_TRUE(folder.error().empty()) << folder.error();
        made = folder.path();
        EXPECT_EQ(made.parent_path(), tmp);
        fs::create_directory(made / "profile");
        write_text(made / "profile" / "page.html", "x");
        EXPECT_NE(PrivateTempFolder().path(), made);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(entries(tmp).empty());
}

// Wine keeps no access rules of its own for files: it answers one made from the Unix modes.
bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST_F(WindowsExportTest, ThePrivateTemporaryFolderIsTheUsersAlone) {
    if (under_wine()) GTEST_SKIP() << "Wine does not keep a folder's access rules";
    const PrivateTempFolder folder;
    ASSERT_TRUE(folder.error().empty()) << folder.error();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(folder.path().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED);  // nothing inherited from TEMP
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    LocalFree(descriptor);
}

}  // namespace
}  // namespace zelk::testing
