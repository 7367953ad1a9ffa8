#include "base/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace zelk {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> make_table() {
    std::array<signed char, 256> table{};
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<signed char>(i);
    return table;
}
constexpr auto DECODE_TABLE = make_table();

// Writes the bytes to `out` and returns their count. `out` may be the text's own first
// byte: each group is written only after its four characters were read, and three bytes
// never overtake four characters.
std::size_t decode_into(std::string_view text, char* out) {
    std::size_t written = 0;
    unsigned int group = 0;
    int group_length = 0;  // data characters of the current group of four
    int pads = 0;
    for (const char ch : text) {
        if (ch == '=') {
            // Padding that completes a group of two or three data characters ends the data.
            if (group_length >= 2 && group_length + ++pads >= 4) {
                if (group_length == 2) {
                    out[written++] = static_cast<char>((group >> 4) & 0xFF);
                } else {
                    out[written++] = static_cast<char>((group >> 10) & 0xFF);
                    out[written++] = static_cast<char>((group >> 2) & 0xFF);
                }
                group_length = 0;
                break;
            }
            continue;
        }
        const int value = DECODE_TABLE[static_cast<unsigned char>(ch)];
        if (value < 0) continue;
        pads = 0;
        group = (group << 6) | static_cast<unsigned int>(value);
        if (++group_length == 4) {
            out[written++] = static_cast<char>((group >> 16) & 0xFF);
            out[written++] = static_cast<char>((group >> 8) & 0xFF);
            out[written++] = static_cast<char>(group & 0xFF);
            group = 0;
            group_length = 0;
        }
    }
    if (group_length != 0) {
        if (group_length == 1)
            throw std::invalid_argument("Invalid base64-encoded string: number of data characters cannot be 1 more than a multiple of 4");
        throw std::invalid_argument("Incorrect padding");
    }
    return written;
}

}  // namespace

std::string decode_base64(std::string_view text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    out.resize(decode_into(text, out.data()));
    return out;
}

void decode_base64_in_place(std::string& text) {
    text.resize(decode_into(text, text.data()));
}

std::string encode_base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? ALPHABET[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

}  // namespace zelk
