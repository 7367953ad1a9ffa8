#include "desktop/save_dialog.h"

#include <vector>

#include "base/base64.h"
#include "base/child_process.h"

namespace zelk {
namespace {

// A PowerShell literal that is data whatever the text holds: base64 inside single quotes,
// decoded by the script. A quoted text would have to double not only ' but the four
// typographic quotes PowerShell also takes for one, and then survive the command line's own
// quoting; base64 has no character either could read as syntax.
std::string text_literal(std::string_view text) { return "(Text-Of '" + encode_base64(text) + "')"; }

// The Windows Forms filter: pairs of name and pattern, all separated by vertical bars.
std::string windows_filter(std::span<const FileFilter> filters) {
    std::string joined;
    for (const FileFilter& filter : filters) {
        if (!joined.empty()) joined += '|';
        joined += filter.name;
        joined += '|';
        // Every file is "*.*" to Windows (it matches names without a dot too).
        joined += filter.pattern == "*" ? std::string_view("*.*") : filter.pattern;
    }
    return joined;
}

// One line. The answer goes to standard output as UTF-8 bytes written straight to the stream
// (no byte-order mark, whatever the console's code page, and with no console at all): the
// chosen name when the user pressed OK, else an empty line.
std::string dialog_script(std::string_view title, std::span<const FileFilter> filters, std::string_view proposed_name) {
    return "Add-Type -AssemblyName System.Windows.Forms;"
           "function Text-Of($b){[System.Text.Encoding]::UTF8.GetString([System.Convert]::FromBase64String($b))};"
           "$d=New-Object System.Windows.Forms.SaveFileDialog;"
           "$d.Filter=" + text_literal(windows_filter(filters)) + ";"
           "$d.FileName=" + text_literal(proposed_name) + ";"
           "$d.Title=" + text_literal(title) + ";"
           "$r='';if($d.ShowDialog() -eq [System.Windows.Forms.DialogResult]::OK){$r=$d.FileName};"
           "$t=[System.Text.Encoding]::UTF8.GetBytes($r+[char]10);"
           "$o=[Console]::OpenStandardOutput();$o.Write($t,0,$t.Length);$o.Flush()";
}

}  // namespace

SaveChoice ask_save_path(std::string_view title, std::span<const FileFilter> filters, std::string_view proposed_name,
                         std::chrono::milliseconds limit) {
    const auto powershell = find_program("powershell.exe");
    if (!powershell) return SaveChoice::failed("the save dialog program powershell.exe was not found on PATH");
    const ChildOutcome outcome = run_child({
        .program = *powershell,
        .args = {"-WindowStyle", "Hidden", "-Command", dialog_script(title, filters, proposed_name)},
        .time_limit = limit,
        .capture_stdout = true,
    });
    // A script that failed (no Windows Forms, a policy) is an error, not a cancel.
    if (!outcome.exited_with(0)) return SaveChoice::failed(outcome.describe("PowerShell"));
    return save_choice_from_answer(outcome.stdout_text, "PowerShell");
}

}  // namespace zelk
