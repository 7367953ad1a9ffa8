#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "base/child_process.h"
#include "base/child_process_system.h"
#include "base/environment.h"
#include "base/utf8_path.h"
#include "base/wide_text.h"
#include "base/windows_error.h"

namespace zelk {
namespace {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset() {
        if (handle_) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// Handles made inheritable so that a child can be given them; only a child whose handle
// list names them gets them (every start of ours passes such a list).
SECURITY_ATTRIBUTES inheritable() { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

Handle open_null_device(std::string& error) {
    SECURITY_ATTRIBUTES attributes = inheritable();
    Handle null(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                            OPEN_EXISTING, 0, nullptr));
    if (!null) error = "cannot open the null device: " + last_error_text();
    return null;
}

// Our end reads; the child's end is inheritable.
struct OutputPipe {
    Handle read;
    Handle write;
};
std::optional<OutputPipe> open_output_pipe(std::string& error) {
    SECURITY_ATTRIBUTES attributes = inheritable();
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &attributes, 0)) {
        error = "cannot create a pipe: " + last_error_text();
        return std::nullopt;
    }
    OutputPipe pipe{Handle(read), Handle(write)};
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

// One argument as the C run-time's parser (CommandLineToArgvW) reads it back: quoted when
// it is empty or holds white space or a quote; inside quotes, a quote is escaped and the
// backslashes before a quote or the closing quote are doubled.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The program's name is read up to the next quote, with no escapes: Windows file names hold
// no quote, so quoting it whole is always right.
std::wstring command_line(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const std::string& arg : args) {
        line += L' ';
        append_quoted(line, wide_from_utf8(arg));
    }
    return line;
}

std::wstring lowercase(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// A batch file runs under the command interpreter, which reads its command line again with
// rules of its own: these characters could end an argument and start a command.
bool is_batch_file(const std::filesystem::path& program) {
    const std::wstring extension = lowercase(program.extension().wstring());
    return extension == L".bat" || extension == L".cmd";
}
bool safe_for_batch_file(const std::string& arg) {
    return arg.find_first_of("\"&|<>^%!()\r\n") == std::string::npos;
}

// The environment block CreateProcessW takes: "NAME=value" entries, each NUL-ended, sorted
// by name ignoring case as Windows keeps them, and one more NUL.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& variables) {
    std::vector<std::wstring> entries;
    for (const std::string& entry : child_environment(variables, true)) entries.push_back(wide_from_utf8(entry));
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        const auto name = [](const std::wstring& entry) { return lowercase(entry.substr(0, entry.find(L'=', 1))); };
        return name(a) < name(b);
    });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

struct Started {
    Handle process;
    Handle job;
};

// Starts the program with the given standard handles, which alone it inherits. With
// `in_job`, it runs in a job of its own that kills it and everything it starts when the
// job's last handle closes; it is started suspended and resumed only once it is in the job,
// so nothing it starts escapes.
std::optional<Started> start(const std::filesystem::path& program, const std::vector<std::string>& args,
                             HANDLE input, HANDLE output, HANDLE errors, bool in_job,
                             const std::vector<std::pair<std::string, std::string>>& variables, std::string& error) {
    if (is_batch_file(program) && !std::all_of(args.begin(), args.end(), safe_for_batch_file)) {
        error = "an argument holds characters the command interpreter would read as commands";
        return std::nullopt;
    }
    Started started;
    if (in_job) {
        started.job = Handle(CreateJobObjectW(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!started.job ||
            !SetInformationJobObject(started.job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            error = "cannot create a job object: " + last_error_text();
            return std::nullopt;
        }
    }

    std::vector<HANDLE> inherited;
    for (HANDLE handle : {input, output, errors})
        if (std::find(inherited.begin(), inherited.end(), handle) == inherited.end()) inherited.push_back(handle);
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    auto storage = std::make_unique<char[]>(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
        error = "cannot prepare the start: " + last_error_text();
        return std::nullopt;
    }
    const std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>, void (*)(LPPROC_THREAD_ATTRIBUTE_LIST)>
        release(attributes, DeleteProcThreadAttributeList);
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
        error = "cannot prepare the start: " + last_error_text();
        return std::nullopt;
    }

    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = input;
    info.StartupInfo.hStdOutput = output;
    info.StartupInfo.hStdError = errors;
    info.lpAttributeList = attributes;

    std::wstring line = command_line(program, args);
    std::wstring block;
    if (!variables.empty()) block = environment_block(variables);
    const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW |
                        (in_job ? CREATE_SUSPENDED : 0);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                        block.empty() ? nullptr : block.data(), nullptr, &info.StartupInfo, &process)) {
        error = last_error_text();
        return std::nullopt;
    }
    started.process = Handle(process.hProcess);
    const Handle thread(process.hThread);
    if (in_job) {
        if (!AssignProcessToJobObject(started.job.get(), process.hProcess)) {
            error = "cannot put the program in a job object: " + last_error_text();
            TerminateProcess(process.hProcess, 1);
            return std::nullopt;
        }
        ResumeThread(thread.get());
    }
    return started;
}

// Reads the pipe to its end on a thread of its own, keeping the first MAX_CAPTURED_BYTES
// and draining the rest, so a talkative child never blocks on a full pipe.
class PipeReader {
public:
    PipeReader(Handle pipe, std::string& into)
        : thread_([pipe = std::move(pipe), &into] {
              char buffer[16384];
              DWORD got = 0;
              while (ReadFile(pipe.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
                  const std::size_t room = MAX_CAPTURED_BYTES - std::min(MAX_CAPTURED_BYTES, into.size());
                  into.append(buffer, std::min<std::size_t>(room, got));
              }
          }) {}
    ~PipeReader() { finish(); }
    void finish() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

}  // namespace

std::string signal_name(int) { return {}; }

std::optional<std::filesystem::path> find_program(std::string_view name) {
    const std::optional<std::string> path = environment_value("PATH");
    if (!path || name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
    const std::filesystem::path program = path_from_utf8(name);
    std::vector<std::filesystem::path> names;
    if (program.has_extension()) {
        names.push_back(program);
    } else {
        const std::string extensions = nonempty_environment_value("PATHEXT").value_or(".COM;.EXE;.BAT;.CMD");
        for (const std::string_view extension : list_entries(extensions, ';'))
            names.push_back(path_from_utf8(std::string(name) + std::string(extension)));
    }
    for (std::string_view dir : list_entries(*path, ';')) {
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (dir.empty()) continue;  // never the current folder
        for (const std::filesystem::path& candidate_name : names) {
            const std::filesystem::path candidate = path_from_utf8(dir) / candidate_name;
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        }
    }
    return std::nullopt;
}

ChildOutcome run_child(const ChildRun& run) {
    ChildOutcome outcome;
    outcome.time_limit = run.time_limit;
    const Handle null = open_null_device(outcome.error);
    if (!null) return outcome;
    std::optional<OutputPipe> out, err;
    if (run.capture_stdout && !(out = open_output_pipe(outcome.error))) return outcome;
    if (run.capture_stderr && !(err = open_output_pipe(outcome.error))) return outcome;

    std::optional<Started> started = start(run.program, run.args, null.get(), out ? out->write.get() : null.get(),
                                           err ? err->write.get() : null.get(), true, run.environment, outcome.error);
    if (!started) return outcome;
    // Only the child (and what it starts) holds the writing ends now, so end of file means
    // they all closed them.
    if (out) out->write.reset();
    if (err) err->write.reset();
    std::optional<PipeReader> out_reader, err_reader;
    if (out) out_reader.emplace(std::move(out->read), outcome.stdout_text);
    if (err) err_reader.emplace(std::move(err->read), outcome.stderr_text);

    const auto limit = std::clamp<long long>(run.time_limit.count(), 0, INFINITE - 1);
    const DWORD waited = WaitForSingleObject(started->process.get(), static_cast<DWORD>(limit));
    // The whole job: the child itself on a time-out, and anything it left running. Their
    // ends of the pipes close with them, which ends the readers.
    TerminateJobObject(started->job.get(), 1);
    WaitForSingleObject(started->process.get(), INFINITE);
    if (out_reader) out_reader->finish();
    if (err_reader) err_reader->finish();
    DWORD code = 0;
    if (waited == WAIT_TIMEOUT) {
        outcome.kind = ChildOutcome::Kind::TimedOut;
    } else if (GetExitCodeProcess(started->process.get(), &code)) {
        outcome.kind = ChildOutcome::Kind::Exited;
        outcome.exit_status = static_cast<int>(code);
    } else {
        outcome.error = "cannot read its exit code: " + last_error_text();
    }
    return outcome;
}

std::string start_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::string error;
    const Handle null = open_null_device(error);
    if (!null) return error;
    if (!start(program, args, null.get(), null.get(), null.get(), false, {}, error)) return error;
    return {};
}

}  // namespace zelk
