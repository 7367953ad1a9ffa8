#include "base/descriptor_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelk {

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) { buffer_.reserve(CAPACITY); }

void DescriptorOutput::write_character(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= CAPACITY) flush();
}

void DescriptorOutput::write_characters(const char* data, std::size_t length) {
    if (buffer_.size() + length > CAPACITY) flush();
    if (length >= CAPACITY) return write_all(data, length);
    buffer_.append(data, length);
}

bool DescriptorOutput::flush() {
    write_all(buffer_.data(), buffer_.size());
    buffer_.clear();
    return error_ == 0;
}

void DescriptorOutput::write_all(const char* data, std::size_t left) {
    while (left > 0 && error_ == 0) {
        // In parts a Windows write can count (an unsigned int).
        const ssize_t n = ::write(fd_, data, std::min<std::size_t>(left, 1u << 30));
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
}

}  // namespace zelk
