// The text codecs on arbitrary bytes: UTF-8 (decode, encode, repair, lengths), percent-
// encoding (the page placeholder and form bodies) and lenient base64. Besides not crashing,
// each keeps its promises: repaired text is valid, valid text survives unchanged, encoded
// text decodes to what was encoded, and a summary's encoding is safe in a script string.
#include <stdexcept>
#include <string>

#include "base/base64.h"
#include "base/percent_encoding.h"
#include "base/utf8.h"
#include "fuzz_support.h"

namespace {

using zelk::fuzz::check;

void check_utf8(std::string_view input) {
    namespace utf8 = zelk::utf8;
    const std::string repaired = utf8::repair(input);
    check(utf8::is_valid(repaired), "repaired text is valid UTF-8");
    if (utf8::is_valid(input)) check(repaired == input, "valid text comes back from repair unchanged");
    const std::u32string code_points = utf8::decode(input);
    check(utf8::encode(code_points) == repaired, "encoding the decoded text gives the repaired text");
    check(utf8::length(repaired) == code_points.size(), "length counts the decoded code points");
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, code_points.size() / 2, code_points.size() + 1}) {
        const std::string_view head = utf8::prefix(repaired, count);
        check(repaired.starts_with(head), "a prefix starts the text");
        check(utf8::length(head) == std::min(count, code_points.size()), "a prefix holds the code points asked for");
        check(utf8::is_valid(head), "a prefix of valid text is valid");
    }
}

void check_percent_encoding(std::string_view input) {
    const std::string encoded = zelk::percent_encode(input);
    check(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-~%") ==
              std::string::npos,
          "percent-encoded text holds only unreserved characters and escapes");
    const std::string repaired = zelk::utf8::repair(input);
    check(zelk::percent_decode(encoded, false) == repaired, "percent-decoding undoes percent-encoding");
    check(zelk::percent_decode(encoded, true) == repaired, "an encoded plus sign is no space");
    check(zelk::utf8::is_valid(zelk::percent_decode(input, true)), "percent-decoded text is valid UTF-8");
    if (const auto value = zelk::first_form_value(input, "feedback")) {
        check(!value->empty(), "a form field's first value is never empty");
        check(zelk::utf8::is_valid(*value), "a form field's value is valid UTF-8");
    }
}

void check_base64(std::string_view input) {
    try {
        const std::string decoded = zelk::decode_base64(input);
        check(decoded.size() <= input.size(), "base64 decodes to fewer bytes than it has characters");
    } catch (const std::invalid_argument&) {
        // Bad padding is a refusal, not a fault.
    }
    check(zelk::decode_base64(zelk::encode_base64(input)) == input, "base64 decoding undoes standard encoding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = zelk::fuzz::as_text(data, size);
    check_utf8(input);
    check_percent_encoding(input);
    check_base64(input);
    return 0;
}
