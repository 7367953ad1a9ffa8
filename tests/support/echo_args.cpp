// A small program the child-process tests start, on both systems. Its first argument says
// what it does:
//   args A B ...   writes each further argument to stdout, each followed by a NUL
//   print OUT ERR  writes OUT to stdout and ERR to stderr
//   exit N         ends with status N
//   env NAME       writes the variable's value, or "(unset)"
//   bulk N         writes N bytes to stdout
//   ticks FILE     appends a byte to FILE every 20 ms, for at most 30 s
//   tree FILE MS   starts itself as "ticks FILE", waits for its first tick, writes "started",
//                  then sleeps MS milliseconds and ends
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/environment.h"
#include "base/utf8_path.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "base/wide_text.h"
#else
#include <spawn.h>

extern char** environ;
#endif

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

#ifdef _WIN32
// The arguments as the system's parser splits the command line, in UTF-8.
std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(zelk::utf8_from_wide(wide[i]));
    LocalFree(wide);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return args;
}

bool start_ticks(const std::string&, const std::string& file) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" ticks \"" + zelk::wide_from_utf8(file) + L"\"";
    STARTUPINFOW info{};
    info.cb = sizeof info;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &info, &process)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
#else
std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool start_ticks(const std::string& self, const std::string& file) {
    const char* argv[] = {self.c_str(), "ticks", file.c_str(), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
}
#endif

void write(FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::uintmax_t size_of(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = arguments(argc, argv);
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "args") {
        for (std::size_t i = 2; i < args.size(); ++i) write(stdout, args[i] + std::string(1, '\0'));
    } else if (mode == "print" && args.size() == 4) {
        write(stdout, args[2]);
        write(stderr, args[3]);
    } else if (mode == "exit" && args.size() == 3) {
        return std::stoi(args[2]);
    } else if (mode == "env" && args.size() == 3) {
        write(stdout, zelk::environment_value(args[2].c_str()).value_or("(unset)"));
    } else if (mode == "bulk" && args.size() == 3) {
        write(stdout, std::string(std::stoul(args[2]), 'x'));
    } else if (mode == "ticks" && args.size() == 3) {
        const fs::path file = zelk::path_from_utf8(args[2]);
        for (int tick = 0; tick < 1500; ++tick) {
            if (FILE* out = zelk::testing::open_file(file, "ab")) {
                std::fputc('.', out);
                std::fclose(out);
            }
            std::this_thread::sleep_for(20ms);
        }
    } else if (mode == "tree" && args.size() == 4) {
        const fs::path file = zelk::path_from_utf8(args[2]);
        if (!start_ticks(args[0], args[2])) return 90;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (size_of(file) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return 91;
            std::this_thread::sleep_for(10ms);
        }
        write(stdout, "started");
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(args[3])));
    } else {
        write(stderr, "echo_args: unknown mode\n");
        return 64;
    }
    return 0;
}
