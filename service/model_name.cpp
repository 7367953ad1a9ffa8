#include "service/model_name.h"

#include "base/unicode_regex.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace zelk {

std::optional<ModelNameFound> extract_model_name(const std::string& report) {
    using Case = UnicodeRegex::Case;
    static const UnicodeRegex labels[] = {
        UnicodeRegex(R"(使用模型[：:]\s*(.+?)(?:\n|$))", Case::Ignored),
        UnicodeRegex(R"(当前模型[：:]\s*(.+?)(?:\n|$))", Case::Ignored),
        UnicodeRegex(R"(模型名称[：:]\s*(.+?)(?:\n|$))", Case::Ignored),
        UnicodeRegex(R"(Model[：:]\s*(.+?)(?:\n|$))", Case::Ignored),
    };
    static const UnicodeRegex blank_runs(R"(\n{3,})");

    const std::u32string text = utf8::decode(report);
    for (const auto& label : labels) {
        auto groups = label.search(text);
        if (!groups) continue;
        const std::u32string candidate = text::right_strip(text::strip((*groups)[1]), U"。.,");
        if (candidate.size() <= 2 || candidate.size() >= 50) continue;
        std::u32string cleaned = text;
        text::erase_all(cleaned, text::strip((*groups)[0]));
        const std::string collapsed = blank_runs.replace_all(utf8::encode(text::strip(cleaned)),
                                                             [](const UnicodeRegex::Match&) { return std::string("\n\n"); });
        return ModelNameFound{utf8::encode(candidate), utf8::encode(text::strip(utf8::decode(collapsed)))};
    }
    return std::nullopt;
}

}  // namespace zelk
