// Programs we start get their arguments and environment as given, give back their output and
// status, and leave nothing running behind them, on every system. They are played by
// echo_args, a small program of the tests (see its modes there).
#include "base/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/utf8_path.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path ECHO_ARGS = ZELK_ECHO_ARGS;
// PATH's separator: ';' where paths use backslashes, ':' elsewhere.
constexpr char PATH_LIST_SEPARATOR = fs::path::preferred_separator == '\\' ? ';' : ':';

ChildOutcome run_echo(std::vector<std::string> args, std::chrono::milliseconds limit = 20s) {
    return run_child({.program = ECHO_ARGS, .args = std::move(args), .time_limit = limit, .capture_stdout = true,
                      .capture_stderr = true});
}

std::vector<std::string> split_at_nul(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string::npos) break;
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::uintmax_t size_or_zero(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

TEST(ChildProcesses, AwkwardArgumentsArriveIntact) {
    const std::vector<std::string> awkward = {
        "",
        "two words",
        "tab\there",
        "new\nline",
        "quote\"inside",
        "\"quoted\"",
        "ends with backslash\\",
        "backslashes \\\\\" before a quote",
        "\\\\server\\share\\",
        "C:\\Program Files\\x\\",
        "报告 — Ärger",
        "🚀",
        "%PATH% & | < > ^ ! ( )",
        "'single'",
        "-dash",
        " ",
        "\\",
        "\"",
    };
    std::vector<std::string> args = {"args"};
    args.insert(args.end(), awkward.begin(), awkward.end());
    const ChildOutcome outcome = run_echo(args);
    ASSERT_TRUE(outcome.exited_with(0)) << outcome.describe("echo_args") << " " << outcome.stderr_text;
    EXPECT_EQ(split_at_nul(outcome.stdout_text), awkward);
}

TEST(ChildProcesses, OutputAndStatusComeBack) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"print", "to stdout\n", "to stderr 🚀"}, 0, "to stdout\n", "to stderr 🚀"},
        {{"exit", "3"}, 3, "", ""},
        {{"exit", "0"}, 0, "", ""},
        {{"unknown"}, 64, "", "echo_args: unknown mode\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const ChildOutcome outcome = run_echo(c.args);
        EXPECT_TRUE(outcome.exited_with(c.status)) << outcome.describe("echo_args");
        EXPECT_EQ(outcome.stdout_text, c.out);
        EXPECT_EQ(outcome.stderr_text, c.err);
    }
    EXPECT_EQ(run_echo({"exit", "3"}).describe("echo_args"), "echo_args exited with status 3");
}

// More than is kept: the child is drained to its end instead of blocking on a full pipe.
TEST(ChildProcesses, CapturedOutputStopsAtItsLimit) {
    const ChildOutcome outcome = run_echo({"bulk", std::to_string(MAX_CAPTURED_BYTES + 300000)}, 20s);
    EXPECT_TRUE(outcome.exited_with(0)) << outcome.describe("echo_args");
    EXPECT_EQ(outcome.stdout_text, std::string(MAX_CAPTURED_BYTES, 'x'));
}

// The child starts a grandchild that ticks into a file; once the call returns, the ticking
// has stopped, whether the child ran past its limit or ended first.
TEST(ChildProcesses, NothingTheChildStartedOutlivesTheCall) {
    struct Case {
        const char* name;
        const char* sleep_ms;
        std::chrono::milliseconds limit;
        ChildOutcome::Kind kind;
    };
    const Case cases[] = {
        {"past the limit", "30000", 2500ms, ChildOutcome::Kind::TimedOut},
        {"ended, left a process behind", "0", 20s, ChildOutcome::Kind::Exited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const fs::path ticks = dir / "ticks";
        const auto started = std::chrono::steady_clock::now();
        const ChildOutcome outcome = run_echo({"tree", utf8_from_path(ticks), c.sleep_ms}, c.limit);
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.limit + 5s);
        EXPECT_EQ(outcome.kind, c.kind) << outcome.describe("echo_args") << " " << outcome.stderr_text;
        EXPECT_EQ(outcome.stdout_text, "started");
        std::this_thread::sleep_for(200ms);
        const auto settled = size_or_zero(ticks);
        EXPECT_GT(settled, 0u);
        std::this_thread::sleep_for(500ms);  // some 25 ticks, were it still running
        EXPECT_EQ(size_or_zero(ticks), settled) << "the grandchild still runs";
    }
    testing::TempDir dir;
    EXPECT_EQ(run_echo({"tree", utf8_from_path(dir / "ticks"), "30000"}, 200ms).describe("echo_args"),
              "echo_args did not finish within 0.2 s and was stopped");
}

TEST(ChildProcesses, VariablesGivenForTheChildReachItAndReplaceOurs) {
    const char* name = "ZELK_TEST_CHILD_VARIABLE";
    testing::ScopedEnv ours(name, "ours");
    EXPECT_EQ(run_echo({"env", name}).stdout_text, "ours");
    const ChildOutcome given = run_child({.program = ECHO_ARGS, .args = {"env", name}, .capture_stdout = true,
                                          .environment = {{name, "given 报告 🚀"}}});
    EXPECT_EQ(given.stdout_text, "given 报告 🚀");
    const ChildOutcome added = run_child({.program = ECHO_ARGS, .args = {"env", "ZELK_TEST_CHILD_ADDED"},
                                          .capture_stdout = true, .environment = {{"ZELK_TEST_CHILD_ADDED", "x"}}});
    EXPECT_EQ(added.stdout_text, "x");
    // The rest of our environment still reaches it.
    EXPECT_EQ(run_child({.program = ECHO_ARGS, .args = {"env", name}, .capture_stdout = true,
                         .environment = {{"ZELK_TEST_CHILD_ADDED", "x"}}})
                  .stdout_text,
              "ours");
}

TEST(ChildProcesses, AMissingProgramIsReported) {
    testing::TempDir dir;
    const ChildOutcome outcome = run_child({.program = dir / "missing", .args = {}});
    EXPECT_EQ(outcome.kind, ChildOutcome::Kind::FailedToStart);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(outcome.describe("x"), "x could not be started: " + outcome.error);
}

// By its plain name (Windows adds the .exe), through PATH alone: never from the current
// folder, never by a name with a folder in it.
TEST(ChildProcesses, FindsTheProgramThroughPathOnly) {
    testing::TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "empty");
    const fs::path copy = dir / "bin" / ECHO_ARGS.filename();
    fs::copy_file(ECHO_ARGS, copy);
    const std::string bin = (dir / "bin").string(), empty = (dir / "empty").string();
    const std::string name = "echo_args";
    struct Case {
        std::string path;
        std::string name;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        {bin, name, copy},
        {empty + PATH_LIST_SEPARATOR + PATH_LIST_SEPARATOR + bin, name, copy},
        {empty, name, std::nullopt},
        {"", name, std::nullopt},
        // A quoted empty entry names no folder either (Windows takes quotes off its entries).
        {empty + PATH_LIST_SEPARATOR + "\"\"", name, std::nullopt},
        {dir.path().string(), "bin/" + name, std::nullopt},
    };
    const fs::path was = fs::current_path();
    fs::current_path(dir / "bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.name);
        testing::ScopedEnv path("PATH", c.path);
        EXPECT_EQ(find_program(c.name), c.found);
    }
    fs::current_path(was);
    testing::ScopedEnv path("PATH", bin);
    const std::optional<fs::path> found = find_program(name);
    ASSERT_TRUE(found);
    EXPECT_EQ(run_child({.program = *found, .args = {"print", "found", ""}, .capture_stdout = true}).stdout_text,
              "found");
}

}  // namespace
}  // namespace zelk
