#include "base/unicode_text.h"

#include <locale.h>

#include <cwctype>

namespace zelk::text {

char32_t lower_code_point(char32_t c) {
    static const locale_t unicode_ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return unicode_ctype ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode_ctype)) : c;
}

}  // namespace zelk::text
