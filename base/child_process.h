#pragma once
// Running helper programs (dialogs, a browser, a file manager) from a server whose standard
// output carries a protocol: an argument vector, never a shell; the child's output never
// reaches our standard output; no descriptor of ours (sockets above all) leaks into it; and
// a time limit after which the child and everything it started are killed and reaped.
#include <spawn.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk {

// Spawn attributes for any child of ours: no signal blocked (we block the stop signals in
// every thread), and the signals we ignore or catch at their defaults again (an ignored
// SIGPIPE would stay ignored across exec). Adds to the attributes' flags.
void reset_child_signals(posix_spawnattr_t& attributes);

// The first executable file named `name` in the directories of PATH (empty entries and an
// unset PATH find nothing: the current directory is never searched).
std::optional<std::filesystem::path> find_program(std::string_view name);

struct ChildRun {
    std::filesystem::path program;   // a full path (see find_program)
    std::vector<std::string> args;   // after the program name
    std::chrono::milliseconds time_limit{30000};
    bool capture_stdout = false;     // else standard output goes to /dev/null
    bool capture_stderr = false;     // else standard error goes to /dev/null
    // Variables set in the child's environment (replacing ours of the same name).
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ChildOutcome {
    enum class Kind {
        Exited,         // exit_status holds the status
        Signalled,      // ended by signal `signal`
        TimedOut,       // ran past the limit; killed with its process group and reaped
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

// Starts the program in a process group of its own, with standard input from /dev/null,
// and waits until it ends or the limit passes. When it ends, whatever it left running in its
// group is killed too, so nothing it started outlives the call. Never throws for the
// child's sake; failures are in the outcome.
ChildOutcome run_child(const ChildRun& run);

// Starts the program in a process group of its own with all three standard streams on
// /dev/null and does not wait: a detached thread reaps it whenever it ends. Returns an
// empty text when it started, else why not.
std::string start_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace zelk
