#pragma once
// Running helper programs (dialogs, a browser, a file manager) from a server whose standard
// output carries a protocol: an argument vector, never a shell; the child's output never
// reaches our standard output; no descriptor of ours (sockets above all) leaks into it; and
// a time limit after which the child and everything it started are killed and reaped.
// POSIX runs the child in a process group of its own; Windows in a job object, with only
// its three standard handles inherited and no console window.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk {

// The first executable file named `name` in the directories of PATH (empty entries and an
// unset PATH find nothing: the current directory is never searched). A name with a folder
// in it finds nothing. Windows separates PATH's folders with ';' and tries a name without
// an extension with each of PATHEXT's (.COM, .EXE, .BAT, .CMD when it is unset).
std::optional<std::filesystem::path> find_program(std::string_view name);

struct ChildRun {
    std::filesystem::path program;   // a full path (see find_program)
    std::vector<std::string> args;   // after the program name
    std::chrono::milliseconds time_limit{30000};
    bool capture_stdout = false;     // else standard output goes to the null device
    bool capture_stderr = false;     // else standard error goes to the null device
    // Variables set in the child's environment (replacing ours of the same name).
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ChildOutcome {
    enum class Kind {
        Exited,         // exit_status holds the status (Windows: the exit code, also of a crash)
        Signalled,      // ended by signal `signal` (POSIX only)
        TimedOut,       // ran past the limit; killed with everything it started
        FailedToStart,  // `error` tells why
    };
    Kind kind = Kind::FailedToStart;
    int exit_status = -1;
    int signal = 0;
    std::chrono::milliseconds time_limit{0};  // the limit it ran under
    std::string error;
    std::string stdout_text;  // captured output (the first MAX_CAPTURED_BYTES of it)
    std::string stderr_text;

    bool exited_with(int status) const { return kind == Kind::Exited && exit_status == status; }
    // One line for a diagnostic or an error reply: "exited with status 3", "timed out after 2 s", ...
    std::string describe(std::string_view program_name) const;
};

inline constexpr std::size_t MAX_CAPTURED_BYTES = 1 << 20;

// Starts the program in a process group (Windows: a job) of its own, with standard input
// from the null device, and waits until it ends or the limit passes. When it ends, whatever
// it left running in its group is killed too, so nothing it started outlives the call. Never
// throws for the child's sake; failures are in the outcome. Windows refuses to start a batch
// file (.bat, .cmd) with an argument the command interpreter would read as more than text.
ChildOutcome run_child(const ChildRun& run);

// Starts the program in a process group of its own with all three standard streams on the
// null device and does not wait: a detached thread reaps it whenever it ends (Windows needs
// no reaping and puts it in no job, so it outlives us). Returns an empty text when it
// started, else why not.
std::string start_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace zelk
