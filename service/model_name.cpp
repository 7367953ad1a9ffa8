#include "service/model_name.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace zelk {

namespace {

// One compiled pattern with Unicode semantics; `.` stops only at the line feed.
class Pattern {
public:
    explicit Pattern(const char* source, uint32_t extra_options = 0) {
        std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
            pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source), PCRE2_ZERO_TERMINATED,
                              PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | extra_options, &error, &offset,
                              context.get());
        if (!code_) throw std::logic_error(std::string("bad built-in pattern: ") + source);
    }
    ~Pattern() { pcre2_code_free(code_); }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Whole match and group 1 of the first match, if any.
    std::optional<std::pair<std::string, std::string>> search(const std::string& text) const {
        std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
            pcre2_match_data_create_from_pattern(code_, nullptr), pcre2_match_data_free);
        int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(), nullptr);
        if (rc < 2) return std::nullopt;
        PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        return std::pair{text.substr(ovector[0], ovector[1] - ovector[0]), text.substr(ovector[2], ovector[3] - ovector[2])};
    }

    std::string replace_all(const std::string& text, const std::string& replacement) const {
        std::vector<char> out(text.size() + 64);
        for (;;) {
            PCRE2_SIZE length = out.size();
            int rc = pcre2_substitute(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, nullptr,
                                      reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
                                      reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
            if (rc == PCRE2_ERROR_NOMEMORY) {
                out.resize(length);
                continue;
            }
            if (rc < 0) return text;
            return std::string(out.data(), length);
        }
    }

private:
    pcre2_code* code_ = nullptr;
};

std::string strip(const std::string& text) {
    static const Pattern edges(R"(^\s+|\s+$)");
    return edges.replace_all(text, "");
}

std::string rstrip_chars(std::string text, const std::vector<std::string>& chars) {
    for (bool removed = true; removed && !text.empty();) {
        removed = false;
        for (const auto& c : chars) {
            if (text.size() >= c.size() && text.compare(text.size() - c.size(), c.size(), c) == 0) {
                text.resize(text.size() - c.size());
                removed = true;
            }
        }
    }
    return text;
}

size_t code_points(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

void erase_all(std::string& text, const std::string& needle) {
    if (needle.empty()) return;
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find(needle, from)) != std::string::npos; from = at + needle.size())
        out.append(text, from, at - from);
    out.append(text, from);
    text = std::move(out);
}

}  // namespace

std::optional<ModelNameFound> extract_model_name(const std::string& report) {
    static const Pattern labels[] = {
        Pattern(R"(使用模型[：:]\s*(.+?)(?:\n|$))", PCRE2_CASELESS),
        Pattern(R"(当前模型[：:]\s*(.+?)(?:\n|$))", PCRE2_CASELESS),
        Pattern(R"(模型名称[：:]\s*(.+?)(?:\n|$))", PCRE2_CASELESS),
        Pattern(R"(Model[：:]\s*(.+?)(?:\n|$))", PCRE2_CASELESS),
    };
    static const Pattern blank_runs(R"(\n{3,})");
    for (const auto& label : labels) {
        auto match = label.search(report);
        if (!match) continue;
        std::string candidate = rstrip_chars(strip(match->second), {"。", ".", ","});
        size_t length = code_points(candidate);
        if (length <= 2 || length >= 50) continue;
        std::string cleaned = report;
        erase_all(cleaned, strip(match->first));
        cleaned = strip(blank_runs.replace_all(strip(cleaned), "\n\n"));
        return ModelNameFound{candidate, cleaned};
    }
    return std::nullopt;
}

}  // namespace zelk
