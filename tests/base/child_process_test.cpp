#include "base/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "base/window_only_variables.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

ChildOutcome run_shell(const std::string& script, std::chrono::milliseconds limit = 10s, bool capture = true) {
    return run_child({.program = "/bin/sh", .args = {"-c", script}, .time_limit = limit, .capture_stdout = capture});
}

// Gone, or a zombie nobody reaps (a container's first process may not).
bool process_ended(pid_t pid) {
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!process_ended(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(ChildProcess, ReportsExitStatusSignalAndCapturedOutput) {
    struct Case {
        const char* script;
        ChildOutcome::Kind kind;
        int status_or_signal;
        const char* output;
        const char* description;
    };
    const Case cases[] = {
        {"printf 'a\\nb'; exit 3", ChildOutcome::Kind::Exited, 3, "a\nb", "sh exited with status 3"},
        {"printf ok; echo noise >&2", ChildOutcome::Kind::Exited, 0, "ok", "sh exited with status 0"},
        {"kill -TERM $$", ChildOutcome::Kind::Signalled, SIGTERM, "", "sh was ended by signal 15 (Terminated)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ChildOutcome outcome = run_shell(c.script);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(c.kind == ChildOutcome::Kind::Exited ? outcome.exit_status : outcome.signal, c.status_or_signal);
        EXPECT_EQ(outcome.stdout_text, c.output);
        EXPECT_EQ(outcome.stderr_text, "");
        EXPECT_EQ(outcome.describe("sh"), c.description);
    }
}

// The window's web engine settings stay ours: a program we start sees neither them nor a
// changed value of the user's own, and a variable the call sets for the child still counts.
TEST(ChildProcess, VariablesSetForTheWindowOnlyAreNotPassedOn) {
    ScopedEnv users("ZELK_TEST_USERS_VARIABLE", "theirs");
    ScopedEnv ours("ZELK_TEST_WINDOW_VARIABLE", std::nullopt);
    set_window_only_variable("ZELK_TEST_USERS_VARIABLE", "ours");
    set_window_only_variable("ZELK_TEST_WINDOW_VARIABLE", "ours");
    EXPECT_STREQ(std::getenv("ZELK_TEST_USERS_VARIABLE"), "theirs");
    EXPECT_STREQ(std::getenv("ZELK_TEST_WINDOW_VARIABLE"), "ours");

    const std::string script = "printf '%s|%s' \"${ZELK_TEST_WINDOW_VARIABLE-unset}\" \"$ZELK_TEST_USERS_VARIABLE\"";
    EXPECT_EQ(run_shell(script).stdout_text, "unset|theirs");
    const ChildOutcome given = run_child({.program = "/bin/sh", .args = {"-c", script}, .capture_stdout = true,
                                          .environment = {{"ZELK_TEST_WINDOW_VARIABLE", "given"}}});
    EXPECT_EQ(given.stdout_text, "given|theirs");
}

TEST(ChildProcess, NothingItStartedOutlivesTheCall) {
    struct Case {
        const char* name;
        const char* script;  // prints the id of a process it leaves running
        std::chrono::milliseconds limit;
        ChildOutcome::Kind kind;
    };
    const Case cases[] = {
        {"past the limit", "/bin/sleep 30 & echo $!; wait", 1500ms, ChildOutcome::Kind::TimedOut},
        {"ended, left a process behind", "/bin/sleep 30 & echo $!", 10s, ChildOutcome::Kind::Exited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const ChildOutcome outcome = run_shell(c.script, c.limit);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_EQ(outcome.kind, c.kind);
        ASSERT_FALSE(outcome.stdout_text.empty());
        const pid_t left = std::stoi(outcome.stdout_text);
        EXPECT_TRUE(ends_within(left, 2s)) << "process " << left << " still runs";
    }
    EXPECT_EQ(run_shell("/bin/sleep 30", 200ms).describe("sleep"), "sleep did not finish within 0.2 s and was stopped");
}

TEST(ChildProcess, AProgramThatCannotStartIsReported) {
    TempDir dir;
    write_text(dir / "not-executable", "#!/bin/sh\n");
    for (const fs::path& program : {dir / "missing", dir / "not-executable"}) {
        SCOPED_TRACE(program);
        const ChildOutcome outcome = run_child({.program = program, .args = {}});
        EXPECT_EQ(outcome.kind, ChildOutcome::Kind::FailedToStart);
        EXPECT_FALSE(outcome.error.empty());
        EXPECT_EQ(outcome.describe("x"), "x could not be started: " + outcome.error);
    }
}

TEST(ChildProcess, TheChildInheritsNoDescriptorOfOurs) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);  // no close-on-exec, like a server's
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const ChildOutcome outcome = run_shell("ls /proc/$$/fd");
    ::close(socket);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ASSERT_TRUE(outcome.exited_with(0));
    std::istringstream listed(outcome.stdout_text);
    for (std::string fd; listed >> fd;) {
        EXPECT_NE(fd, std::to_string(socket));
        EXPECT_NE(fd, std::to_string(pipe_fds[0]));
        EXPECT_NE(fd, std::to_string(pipe_fds[1]));
    }
    EXPECT_NE(outcome.stdout_text.find("2\n"), std::string::npos) << outcome.stdout_text;
}

TEST(ChildProcess, OutputNotCapturedNeverReachesOurStandardStreams) {
    TempDir dir;
    const fs::path caught = dir / "caught";
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = ::dup(1), saved_err = ::dup(2);
    const int sink = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(sink, 1);
    ::dup2(sink, 2);
    const ChildOutcome quiet = run_shell("echo to-stdout; echo to-stderr >&2", 10s, false);
    const ChildOutcome captured = run_shell("echo to-stdout; echo to-stderr >&2", 10s, true);
    ::dup2(saved_out, 1);
    ::dup2(saved_err, 2);
    ::close(sink);
    ::close(saved_out);
    ::close(saved_err);
    EXPECT_TRUE(quiet.exited_with(0));
    EXPECT_EQ(quiet.stdout_text, "");
    EXPECT_EQ(captured.stdout_text, "to-stdout\n");
    EXPECT_EQ(read_text(caught), "");
}

TEST(ChildProcess, FindsProgramsOnlyInThePathDirectories) {
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b/tool");  // a folder of that name does not count
    write_text(dir / "a/tool", "#!/bin/sh\n");  // not executable
    write_text(dir / "c", "");
    fs::create_directories(dir / "d");
    write_text(dir / "d/tool", "#!/bin/sh\n");
    ::chmod((dir / "d/tool").c_str(), 0755);
    const std::string d = (dir / "d").string();
    struct Case {
        std::optional<std::string> path;
        std::string name;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        {(dir / "a").string() + ":" + (dir / "b").string() + "::" + d, "tool", dir / "d/tool"},
        {d + ":" + (dir / "a").string(), "tool", dir / "d/tool"},
        {(dir / "a").string(), "tool", std::nullopt},
        {dir.path().string(), "d/tool", std::nullopt},
        {"", "tool", std::nullopt},
        {std::nullopt, "tool", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.value_or("(unset)") + " " + c.name);
        ScopedEnv path("PATH", c.path);
        EXPECT_EQ(find_program(c.name), c.found);
    }
}

}  // namespace
}  // namespace zelk
