#include "base/descriptor_output.h"

#include <cerrno>

#include "base/system_file.h"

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
        const std::ptrdiff_t n = write_some(fd_, data, left);
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
}

}  // namespace zelk
