#include "base/percent_encoding.h"

#include "base/utf8.h"

namespace zelk {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view utf8) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (is_unreserved(byte)) {
            out += ch;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        }
    }
    return out;
}

std::string file_url(std::string_view absolute_path) {
    std::string url = "file://";
    for (;;) {
        const std::size_t slash = absolute_path.find('/');
        url += percent_encode(absolute_path.substr(0, slash));
        if (slash == std::string_view::npos) return url;
        url += '/';
        absolute_path.remove_prefix(slash + 1);
    }
}

std::string percent_decode(std::string_view text, bool plus_as_space) {
    return utf8::repair(percent_decode_bytes(text, plus_as_space));
}

std::string percent_decode_bytes(std::string_view text, bool plus_as_space) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus_as_space) {
            bytes += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

std::optional<std::string> first_form_value(std::string_view body, std::string_view field) {
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq + 1 == pair.size()) continue;
        if (percent_decode(pair.substr(0, eq), true) == field) return percent_decode(pair.substr(eq + 1), true);
    }
    return std::nullopt;
}

}  // namespace zelk
