#pragma once
// A pipe within this process for the tests of code that reads and writes descriptors. Its
// ends start in the system's default mode: on Windows that is text, as the standard streams
// are, so the code under test shows whether it asks for bytes itself.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace zelk::testing {

struct Pipe {
    int read_end = -1, write_end = -1;
    Pipe() {
        int fds[2];
#ifdef _WIN32
        if (::_pipe(fds, 1 << 16, _O_TEXT) == 0) read_end = fds[0], write_end = fds[1];
#else
        if (::pipe(fds) == 0) read_end = fds[0], write_end = fds[1];
#endif
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    void close_read() {
        if (read_end >= 0) ::close(read_end), read_end = -1;
    }
    void close_write() {
        if (write_end >= 0) ::close(write_end), write_end = -1;
    }
    // The test's own end passes bytes unchanged (the other keeps the default mode).
    static void keep_bytes(int fd) {
#ifdef _WIN32
        ::_setmode(fd, _O_BINARY);
#else
        (void)fd;
#endif
    }
    void write_all(const std::string& text) const {
        size_t done = 0;
        while (done < text.size()) {
            const auto n = ::write(write_end, text.data() + done, static_cast<unsigned>(text.size() - done));
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }
    // Whether bytes, or the writer's end, wait at the read end within `limit`.
    bool readable_within(std::chrono::milliseconds limit) const {
#ifdef _WIN32
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(read_end));
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            DWORD available = 0;
            if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
#else
        pollfd ready{read_end, POLLIN, 0};
        return ::poll(&ready, 1, static_cast<int>(limit.count())) == 1;
#endif
    }
    // What the read end holds until the writer's end (all of it, with no time limit).
    std::string read_to_end() const {
        std::string all;
        char chunk[4096];
        for (int n; (n = static_cast<int>(::read(read_end, chunk, sizeof chunk))) > 0;) all.append(chunk, n);
        return all;
    }
};

}  // namespace zelk::testing
