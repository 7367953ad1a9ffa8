#include "base/caseless_finder.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/utf8.h"

namespace zelk {

CaselessFinder::CaselessFinder(std::string_view needle) {
    if (needle.empty()) throw std::invalid_argument("nothing to find");
    if (!utf8::is_valid(needle)) throw std::invalid_argument("the text to find is not UTF-8");
    for (const char c : needle) {
        if (c == '"' || c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) literal_in_json_ = false;
    }
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    // In UTF mode caseless matching folds the case of every Unicode letter (PCRE2_UCP is
    // not needed for that, and a literal pattern does not take it).
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(needle.data()), needle.size(),
                          PCRE2_LITERAL | PCRE2_UTF | PCRE2_CASELESS | PCRE2_NO_UTF_CHECK, &error,
                          &error_offset, nullptr);
    if (!code_) throw std::invalid_argument("the text to find cannot be compiled");
    // Without the JIT (not built in, or refused memory) the interpreter finds the same.
    (void)pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    match_ = pcre2_match_data_create(1, nullptr);
    if (!match_) {
        pcre2_code_free(code_);
        throw std::bad_alloc();
    }
}

CaselessFinder::~CaselessFinder() {
    pcre2_match_data_free(match_);
    pcre2_code_free(code_);
}

bool CaselessFinder::found_in(std::string_view haystack) const {
    const int result = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(haystack.data()), haystack.size(), 0,
                                   PCRE2_NO_UTF_CHECK, match_, nullptr);
    return result > 0;
}

}  // namespace zelk
