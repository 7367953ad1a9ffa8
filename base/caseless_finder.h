#pragma once
// Finds a piece of text inside others, letters compared without regard to case by Unicode
// case folding (É = é, Σ = σ = ς, K = the Kelvin sign); every other character, CJK
// included, as itself. The text sought is taken literally: no character in it is special.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace zelk {

class CaselessFinder {
public:
    // Throws std::invalid_argument when `needle` is empty or not valid UTF-8.
    explicit CaselessFinder(std::string_view needle);
    ~CaselessFinder();
    CaselessFinder(const CaselessFinder&) = delete;
    CaselessFinder& operator=(const CaselessFinder&) = delete;

    // `haystack` must be valid UTF-8 (not checked again). One finder serves one thread at a
    // time: it keeps its match state between calls.
    bool found_in(std::string_view haystack) const;

    // Whether every piece of `haystack` that matches is a copy of characters that stand
    // literally in a JSON string too: the needle holds none of '"', '\\', '/' or a control
    // character, which a writer may escape.
    bool literal_in_json() const { return literal_in_json_; }

private:
    pcre2_real_code_8* code_ = nullptr;
    pcre2_real_match_data_8* match_ = nullptr;
    bool literal_in_json_ = true;
};

}  // namespace zelk
