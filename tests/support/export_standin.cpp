// A stand-in for a Windows program the export starts (powershell.exe, msedge.exe,
// explorer.exe): the tests copy it under that name into a folder first on PATH. It records
// its arguments, NUL-separated in UTF-8, in <name>.args in the folder above its own, and then
// does what <name>.behaviour beside it says:
//   print TEXT  writes TEXT and CR LF to standard output (the text's bytes as they are)
//   pdf         writes "%PDF-1.4" and a line feed, then the page it was given (its last
//               argument), to the file of its --print-to-pdf= argument
//   empty-pdf   creates that file empty
//   exit N      ends with status N
//   sleep       waits for a minute (to be stopped at a time limit)
// and ends with status 0 when it has no behaviour file.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written aside and moved into place, so that a reader never sees half of it.
void write_file(const fs::path& path, const std::string& bytes) {
    const fs::path part = path.wstring() + L".part";
    std::ofstream(part, std::ios::binary) << bytes;
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t own[MAX_PATH];
    const fs::path self(std::wstring(own, GetModuleFileNameW(nullptr, own, MAX_PATH)));
    const std::wstring name = self.stem().wstring();

    std::string args;
    std::wstring pdf_target;
    for (int i = 1; i < argc; ++i) {
        args += utf8(argv[i]);
        args += '\0';
        const std::wstring arg = argv[i];
        if (arg.starts_with(L"--print-to-pdf=")) pdf_target = arg.substr(15);
    }
    write_file(self.parent_path().parent_path() / (name + L".args"), args);

    const std::string behaviour = read_file(self.parent_path() / (name + L".behaviour"));
    if (behaviour.starts_with("print ")) {
        _setmode(_fileno(stdout), _O_BINARY);
        std::fputs((behaviour.substr(6) + "\r\n").c_str(), stdout);
        return 0;
    }
    if (behaviour == "pdf" || behaviour == "empty-pdf") {
        const std::string page = behaviour == "pdf" && argc > 1 ? read_file(fs::path(argv[argc - 1])) : "";
        std::ofstream(fs::path(pdf_target), std::ios::binary) << (behaviour == "pdf" ? "%PDF-1.4\n" + page : "");
        return 0;
    }
    if (behaviour.starts_with("exit ")) return std::stoi(behaviour.substr(5));
    if (behaviour == "sleep") Sleep(60000);
    return 0;
}
