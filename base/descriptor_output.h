#pragma once
// A serialiser's output written straight to a descriptor through a small buffer, so that a
// value of hundreds of megabytes is never held a second time as one string.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace zelk {

class DescriptorOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit DescriptorOutput(int fd);

    void write_character(char c) override;
    void write_characters(const char* data, std::size_t length) override;
    // Writes what the buffer holds; false once any write failed.
    bool flush();

    // The first write error (errno), or 0; later output is dropped.
    int error() const { return error_; }
    std::size_t written() const { return written_; }

private:
    static constexpr std::size_t CAPACITY = 64 * 1024;
    void write_all(const char* data, std::size_t left);

    int fd_;
    std::string buffer_;
    int error_ = 0;
    std::size_t written_ = 0;
};

}  // namespace zelk
