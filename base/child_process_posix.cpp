#include "base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "base/child_process_system.h"
#include "base/environment.h"

namespace zelk {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::string error_text(int error) { return std::system_category().message(error); }

// Spawn attributes for any child of ours: no signal blocked (we block the stop signals in
// every thread), and the signals we ignore or catch at their defaults again (an ignored
// SIGPIPE would stay ignored across exec). Adds to the attributes' flags.
void reset_child_signals(posix_spawnattr_t& attributes) {
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A child that ignores SIGPIPE never notices its reader went away.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

// A pipe whose reading end (ours) does not block; the writing end stays blocking for the child.
struct OutputPipe {
    Fd read;
    Fd write;
};
std::optional<OutputPipe> open_output_pipe(std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "cannot create a pipe: " + error_text(errno);
        return std::nullopt;
    }
    OutputPipe pipe{Fd(fds[0]), Fd(fds[1])};
    ::fcntl(pipe.read.get(), F_SETFL, ::fcntl(pipe.read.get(), F_GETFL) | O_NONBLOCK);
    return pipe;
}

// What posix_spawn needs, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        posix_spawnattr_setpgroup(&attributes_, 0);  // a group of its own, to be killed whole
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP);
        reset_child_signals(attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // `source` < 0: the stream goes to /dev/null.
    void stream(int target, int source) {
        if (source >= 0)
            posix_spawn_file_actions_adddup2(&actions_, source, target);
        else
            posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }

    // Returns the child's id, or fills `error`.
    pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& args, std::string& error,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        // Whatever else is open here (sockets, the stores' files) stays ours, close-on-exec or not.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        std::vector<char*> argv;
        argv.reserve(args.size() + 2);
        const std::string name = program.string();
        argv.push_back(const_cast<char*>(name.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> entries = child_environment(environment, false);
        std::vector<char*> envp;
        envp.reserve(entries.size() + 1);
        for (std::string& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (const int failed = ::posix_spawn(&pid, name.c_str(), &actions_, &attributes_, argv.data(), envp.data())) {
            error = error_text(failed);
            return -1;
        }
        return pid;
    }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Appends what can be read now; false once the writer side is closed (or the read failed).
bool read_available(int fd, std::string& into) {
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            const std::size_t room = MAX_CAPTURED_BYTES - std::min(MAX_CAPTURED_BYTES, into.size());
            into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

bool has_exited(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT: the child stays a zombie, so its id (and its group's) cannot be reused
    // before we have killed what is left of the group.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) return true;  // not our child any more: nothing to wait for
    }
    return info.si_pid == pid;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    return status;
}

}  // namespace

std::optional<std::filesystem::path> find_program(std::string_view name) {
    const std::optional<std::string> path = environment_value("PATH");
    if (!path || name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    for (const std::string_view dir : list_entries(*path, ':')) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string signal_name(int signal) { return strsignal(signal); }

ChildOutcome run_child(const ChildRun& run) {
    ChildOutcome outcome;
    outcome.time_limit = run.time_limit;
    std::optional<OutputPipe> out, err;
    if (run.capture_stdout && !(out = open_output_pipe(outcome.error))) return outcome;
    if (run.capture_stderr && !(err = open_output_pipe(outcome.error))) return outcome;

    SpawnSetup setup;
    setup.stream(0, -1);
    setup.stream(1, out ? out->write.get() : -1);
    setup.stream(2, err ? err->write.get() : -1);
    const pid_t pid = setup.spawn(run.program, run.args, outcome.error, run.environment);
    if (pid < 0) return outcome;
    // Only the child holds the writing ends now, so end of file means it (and its own
    // children) closed them.
    if (out) out->write.reset();
    if (err) err->write.reset();

    const Fd exit_notice(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto deadline = Clock::now() + run.time_limit;
    bool timed_out = false;
    for (;;) {
        if (has_exited(pid)) {
            // What it wrote before it ended is in the pipes; descendants that still hold
            // them are not waited for.
            if (out && out->read) read_available(out->read.get(), outcome.stdout_text);
            if (err && err->read) read_available(err->read.get(), outcome.stderr_text);
            break;
        }
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd waits[3] = {{exit_notice.get(), POLLIN, 0},
                           {out && out->read ? out->read.get() : -1, POLLIN, 0},
                           {err && err->read ? err->read.get() : -1, POLLIN, 0}};
        // Without a process descriptor (old kernels) the end is noticed on a short tick.
        const auto wait = exit_notice ? left : std::min(left, milliseconds(10));
        if (::poll(waits, 3, static_cast<int>(std::min<long long>(wait.count(), 1 << 30))) < 0 && errno != EINTR) break;
        if (waits[1].revents && !read_available(out->read.get(), outcome.stdout_text)) out->read.reset();
        if (waits[2].revents && !read_available(err->read.get(), outcome.stderr_text)) err->read.reset();
    }
    // The whole group: the child itself on a time-out, and anything it left running.
    ::kill(-pid, SIGKILL);
    const int status = reap(pid);
    if (timed_out) {
        outcome.kind = ChildOutcome::Kind::TimedOut;
    } else if (WIFSIGNALED(status)) {
        outcome.kind = ChildOutcome::Kind::Signalled;
        outcome.signal = WTERMSIG(status);
    } else {
        outcome.kind = ChildOutcome::Kind::Exited;
        outcome.exit_status = WEXITSTATUS(status);
    }
    return outcome;
}

std::string start_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
    SpawnSetup setup;
    for (const int stream : {0, 1, 2}) setup.stream(stream, -1);
    std::string error;
    const pid_t pid = setup.spawn(program, args, error);
    if (pid < 0) return error;
    try {
        std::thread([pid] { reap(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to reap it: it stays a zombie once it ends, which costs a table entry only.
    }
    return {};
}

}  // namespace zelk
