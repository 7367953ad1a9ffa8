#pragma once
// A PCRE2 pattern with Unicode semantics: UTF, Unicode properties for \s and
// friends, "." excluding only the line feed, case folding only when asked for.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace zelk {

class UnicodeRegex {
public:
    // Throws std::invalid_argument when the pattern does not compile.
    enum class Case { Sensitive, Ignored };
    explicit UnicodeRegex(std::string_view pattern, Case letter_case = Case::Sensitive);
    ~UnicodeRegex();
    UnicodeRegex(const UnicodeRegex&) = delete;
    UnicodeRegex& operator=(const UnicodeRegex&) = delete;

    // Groups of a match, indexed like the pattern's groups (0 = whole match);
    // a group that took no part is empty.
    using Groups = std::vector<std::u32string>;

    // Leftmost match anywhere in the text.
    std::optional<Groups> search(std::u32string_view text) const;
    // A match that starts at the beginning of the text.
    std::optional<Groups> match(std::u32string_view text) const;
    bool found_in(std::u32string_view text) const { return search(text).has_value(); }
    // The pieces between matches, like a split on the pattern.
    std::vector<std::u32string> split(std::u32string_view text) const;

    // One match inside a UTF-8 subject, as byte offsets.
    struct Match {
        std::string_view subject;
        std::vector<std::pair<std::size_t, std::size_t>> spans;  // npos when unset
        bool has(std::size_t group) const;
        std::string_view group(std::size_t group) const;
        std::size_t begin() const { return spans[0].first; }
        std::size_t end() const { return spans[0].second; }
    };
    // Every non-overlapping match, left to right, replaced by what `replacement`
    // makes of it. Ill-formed UTF-8 in the subject is repaired first.
    std::string replace_all(std::string_view subject,
                            const std::function<std::string(const Match&)>& replacement) const;

private:
    std::optional<Match> find(std::string_view valid_subject, std::size_t start, bool anchored) const;
    std::optional<Groups> find_groups(std::u32string_view text, bool anchored) const;

    pcre2_real_code_8* code_ = nullptr;
};

}  // namespace zelk
