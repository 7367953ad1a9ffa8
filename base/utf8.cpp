#include "base/utf8.h"

namespace zelk::utf8 {
namespace {

// Length of the well-formed sequence starting at `pos`, or 0 when it is ill-formed.
std::size_t sequence_length(std::string_view text, std::size_t pos, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    std::size_t size;
    char32_t min_value;
    if ((lead & 0xE0) == 0xC0) {
        size = 2, code_point = lead & 0x1F, min_value = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3, code_point = lead & 0x0F, min_value = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4, code_point = lead & 0x07, min_value = 0x10000;
    } else {
        return 0;
    }
    if (pos + size > text.size()) return 0;
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return 0;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    const bool overlong = code_point < min_value;
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (overlong || surrogate || code_point > 0x10FFFF) return 0;
    return size;
}

void append_code_point(std::string& out, char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = REPLACEMENT_CHARACTER;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        append_code_point(out, REPLACEMENT_CHARACTER);
    }
}

}  // namespace

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t size = sequence_length(text, pos, cp);
        out += size ? cp : REPLACEMENT_CHARACTER;
        pos += size ? size : 1;
    }
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char32_t cp : text) append_code_point(out, cp);
    return out;
}

bool is_valid(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t size = sequence_length(text, pos, cp);
        if (size == 0) return false;
        pos += size;
    }
    return true;
}

std::string repair(std::string_view text) {
    if (is_valid(text)) return std::string(text);
    return encode(decode(text));
}

std::size_t length(std::string_view valid_text) {
    std::size_t count = 0;
    for (unsigned char c : valid_text) count += (c & 0xC0) != 0x80;
    return count;
}

std::string_view prefix(std::string_view valid_text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t pos = 0; pos < valid_text.size(); ++pos) {
        if ((static_cast<unsigned char>(valid_text[pos]) & 0xC0) != 0x80 && seen++ == count) {
            return valid_text.substr(0, pos);
        }
    }
    return valid_text;
}

std::string_view suffix(std::string_view valid_text, std::size_t count) {
    if (count == 0) return valid_text.substr(valid_text.size());
    std::size_t seen = 0;
    for (std::size_t pos = valid_text.size(); pos-- > 0;) {
        if ((static_cast<unsigned char>(valid_text[pos]) & 0xC0) != 0x80 && ++seen == count) return valid_text.substr(pos);
    }
    return valid_text;
}

std::string_view prefix_within_bytes(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Back over continuation bytes to the start of the character the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace zelk::utf8
