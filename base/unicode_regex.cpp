#include "base/unicode_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

#include "base/utf8.h"

namespace zelk {
namespace {

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

constexpr auto UNSET = std::string_view::npos;

}  // namespace

UnicodeRegex::UnicodeRegex(std::string_view pattern, Case letter_case) {
    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(pcre2_compile_context_create(nullptr));
    // Make "." and "$" independent of how the library was built.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_UCP | (letter_case == Case::Ignored ? PCRE2_CASELESS : 0u),
                          &error, &error_offset, context.get());
    if (!code_) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument("bad pattern at " + std::to_string(error_offset) + ": " +
                                    reinterpret_cast<const char*>(message));
    }
}

UnicodeRegex::~UnicodeRegex() { pcre2_code_free(code_); }

bool UnicodeRegex::Match::has(std::size_t index) const {
    return index < spans.size() && spans[index].first != UNSET;
}

std::string_view UnicodeRegex::Match::group(std::size_t index) const {
    if (!has(index)) return {};
    return subject.substr(spans[index].first, spans[index].second - spans[index].first);
}

std::optional<UnicodeRegex::Match> UnicodeRegex::find(std::string_view valid_subject, std::size_t start,
                                                      bool anchored) const {
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(code_, nullptr));
    if (!data) return std::nullopt;
    const uint32_t options = PCRE2_NO_UTF_CHECK | (anchored ? PCRE2_ANCHORED : 0);
    const int result = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(valid_subject.data()), valid_subject.size(),
                                   start, options, data.get(), nullptr);
    // Errors (such as an exhausted match limit) count as no match.
    if (result <= 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    Match match{valid_subject, {}};
    const uint32_t pairs = pcre2_get_ovector_count(data.get());
    match.spans.reserve(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        const bool set = i < static_cast<uint32_t>(result) && ovector[2 * i] != PCRE2_UNSET;
        match.spans.emplace_back(set ? ovector[2 * i] : UNSET, set ? ovector[2 * i + 1] : UNSET);
    }
    return match;
}

std::optional<UnicodeRegex::Groups> UnicodeRegex::find_groups(std::u32string_view text, bool anchored) const {
    const std::string subject = utf8::encode(text);
    const auto found = find(subject, 0, anchored);
    if (!found) return std::nullopt;
    Groups groups;
    groups.reserve(found->spans.size());
    for (std::size_t i = 0; i < found->spans.size(); ++i) groups.push_back(utf8::decode(found->group(i)));
    return groups;
}

std::optional<UnicodeRegex::Groups> UnicodeRegex::search(std::u32string_view text) const {
    return find_groups(text, false);
}

std::optional<UnicodeRegex::Groups> UnicodeRegex::match(std::u32string_view text) const {
    return find_groups(text, true);
}

std::vector<std::u32string> UnicodeRegex::split(std::u32string_view text) const {
    const std::string subject = utf8::encode(text);
    std::vector<std::u32string> pieces;
    std::size_t piece_start = 0;
    std::size_t from = 0;
    while (from <= subject.size()) {
        const auto found = find(subject, from, false);
        if (!found) break;
        if (found->end() == found->begin()) {
            // An empty match splits nothing; step over one character.
            from = found->begin();
            if (from == subject.size()) break;
            do ++from;
            while (from < subject.size() && (static_cast<unsigned char>(subject[from]) & 0xC0) == 0x80);
            continue;
        }
        pieces.push_back(utf8::decode(std::string_view(subject).substr(piece_start, found->begin() - piece_start)));
        piece_start = from = found->end();
    }
    pieces.push_back(utf8::decode(std::string_view(subject).substr(piece_start)));
    return pieces;
}

std::string UnicodeRegex::replace_all(std::string_view subject,
                                      const std::function<std::string(const Match&)>& replacement) const {
    const std::string valid = utf8::repair(subject);
    std::string out;
    out.reserve(valid.size());
    std::size_t copied = 0;
    std::size_t from = 0;
    while (from <= valid.size()) {
        const auto found = find(valid, from, false);
        if (!found) break;
        out.append(valid, copied, found->begin() - copied);
        out += replacement(*found);
        copied = found->end();
        if (found->end() == found->begin()) {
            if (found->begin() == valid.size()) break;
            // Keep the character after an empty match and move past it.
            std::size_t next = found->end() + 1;
            while (next < valid.size() && (static_cast<unsigned char>(valid[next]) & 0xC0) == 0x80) ++next;
            out.append(valid, copied, next - copied);
            copied = from = next;
        } else {
            from = found->end();
        }
    }
    out.append(valid, copied);
    return out;
}

}  // namespace zelk
