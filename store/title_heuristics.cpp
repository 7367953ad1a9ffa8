// All lengths and indexes count code points; ill-formed UTF-8 is read with U+FFFD in
// place of the bad bytes.
#include "store/title_heuristics.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode_regex.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace zelk {
namespace {

using text::contains;
using text::strip;

// The heuristics read a text's head only: a title and a greeting show early, and a text
// of hundreds of megabytes would otherwise be widened to four bytes a character, several
// times over.
constexpr std::size_t SCANNED_BYTES = 64 * 1024;
std::string_view scanned_head(std::string_view text) { return utf8::prefix_within_bytes(text, SCANNED_BYTES); }

const std::array<std::u32string_view, 10> AI_PREFIXES = {
    U"用户请求", U"用户询问", U"用户提问", U"用户想要", U"用户希望",
    U"用户要求", U"用户需要", U"用户想",   U"用户要",   U"用户",
};

const std::array<std::u32string_view, 8> SKIP_PATTERNS = {
    U"准备好与", U"建立通讯", U"建立连接", U"等待用户", U"通讯连接", U"准备与用户", U"用户请求通讯", U"进行交互",
};

const std::array<std::u32string_view, 23> GREETING_PATTERNS = {
    U"我是 GitHub Copilot", U"我是GitHub Copilot", U"I'm GitHub Copilot", U"I am GitHub Copilot",
    U"准备好协助",          U"准备好帮助",         U"准备好为你",         U"请告诉我你需要",
    U"需要我做什么",        U"我能为你做什么",     U"有什么可以帮",       U"有什么我能帮",
    U"How can I help",      U"How may I assist",   U"ready to assist",    U"ready to help",
    U"准备好与你",          U"等待你的指示",       U"等待您的指示",       U"从创建一个新项目开始",
    U"我已经准备好",        U"I am ready",         U"I'm ready",
};

const std::array<std::u32string_view, 6> GREETINGS = {U"你好", U"您好", U"嗨", U"hello", U"hi", U"hey"};

const std::array<std::u32string_view, 8> TOPIC_SEPARATORS = {U"。", U"，", U",", U".", U"；", U";", U"\n", U"："};

const std::array<std::u32string_view, 4> SPEECH_OBJECT_NOISE = {U"我们这个", U"我们的", U"这个", U"那个"};

const std::array<std::u32string_view, 32> REQUEST_PREFIXES = {
    U"请问一下", U"请帮我",   U"请帮忙",     U"请问",   U"请",       U"帮我一下", U"帮我",     U"帮忙",
    U"麻烦你",   U"麻烦",     U"我想知道",   U"我想问", U"我想了解", U"我想要",   U"我想",     U"我要",
    U"我需要",   U"我希望",   U"能不能帮我", U"能不能", U"可不可以", U"可以帮我", U"可以",     U"能否",
    U"是否可以", U"怎么样",   U"怎样才能",   U"怎样",   U"怎么能",   U"怎么",     U"如何才能", U"如何",
};

const std::array<std::u32string_view, 13> FILLERS = {
    U"一下子", U"一下", U"一些", U"一点", U"一个", U"这个", U"那个",
    U"某个",   U"有没有", U"到底", U"究竟", U"其实", U"那么",
};

constexpr std::u32string_view GREETING_STRIP = U"，,！!.。、 ";
constexpr std::u32string_view QUESTION_MARKS = U"？?";
constexpr std::u32string_view REQUEST_PREFIX_STRIP = U"，,。. ";
constexpr std::u32string_view TRAILING_PARTICLES = U"吗呢吧啊呀哦了的么";
constexpr std::u32string_view FIRST_FINAL_STRIP = U"，,。.!！ 、：:";
constexpr std::u32string_view BREAK_CHARACTERS = U"，,。. 、的了和与";
constexpr std::u32string_view LAST_FINAL_STRIP = U"，,。. 、的了";

// A pattern and what it stands for (a fixed title or a suffix).
struct PatternWith {
    UnicodeRegex pattern;
    std::u32string_view text;
};

struct Patterns {
    UnicodeRegex sentence_split{"[。\\n；;]+"};
    std::array<UnicodeRegex, 4> context_indicators{
        UnicodeRegex{"^(?:我)?(?:现在|目前|当前)(?:在|于)"},
        UnicodeRegex{"^(?:我是|我叫|名字)"},
        UnicodeRegex{"^(?:背景|前提|条件)[：:]"},
        UnicodeRegex{"^(?:假设|如果|在)"},
    };
    std::array<UnicodeRegex, 4> question_indicators{
        UnicodeRegex{"(?:怎么|怎样|如何|什么|哪个|哪些|哪里|谁|为什么|多少|几)"},
        UnicodeRegex{"(?:帮我|帮忙|请|能不能|可不可以|能否|是否)"},
        UnicodeRegex{"(?:推荐|建议|分析|解释|翻译|总结|对比|比较)"},
        UnicodeRegex{"(?:写|做|实现|开发|修改|修复|设计|创建|生成)"},
    };
    UnicodeRegex speech_verbs{"(?:说|讲|认为|觉得|表示|提到|指出|声称|宣称|解释)$"};
    UnicodeRegex person{"^(.{1,6}?)(?:为什么|怎么|为何)?(?:说|讲|认为|觉得|表示|提到|指出|声称|宣称|解释)$"};
    // Special questions with fixed titles.
    std::array<PatternWith, 4> special{{
        {UnicodeRegex{"^(?:现在|当前)?(?:时间|几点|几号)(?:是什么|是多少|了)?[？?]?$"}, U"当前时间查询"},
        {UnicodeRegex{"^(?:现在|当前)什么时候[？?]?$"}, U"当前时间查询"},
        {UnicodeRegex{"(?:你是)?(?:哪个|什么)(?:模型|版本|AI)"}, U"模型查询"},
        {UnicodeRegex{"你是谁"}, U"身份查询"},
    }};
    // 0x1C-0x1F count as white space here as they do when stripping.
    UnicodeRegex location{"(?:在|于|到)([^\\s\\x{1C}-\\x{1F}，,。.]{2,6})"};
    // Verb plus object turned into object plus the verb's noun.
    std::array<PatternWith, 3> restructure{{
        {UnicodeRegex{"^写(.+)"}, U"编写"},
        {UnicodeRegex{"^做(.+)"}, U"制作"},
        {UnicodeRegex{"^实现(.+)"}, U"实现"},
    }};
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

template <std::size_t N>
bool found_by_any(const std::array<UnicodeRegex, N>& regexes, std::u32string_view text) {
    for (const auto& regex : regexes) {
        if (regex.found_in(text)) return true;
    }
    return false;
}

// The first entry of `table` that `text` begins with, or an empty view.
template <std::size_t N>
std::u32string_view first_prefix(const std::array<std::u32string_view, N>& table, std::u32string_view text) {
    for (auto entry : table) {
        if (text.starts_with(entry)) return entry;
    }
    return {};
}

std::string result_of(const std::u32string& title) { return title.size() >= 2 ? utf8::encode(title) : std::string(); }

// Splits at a comma strictly inside the text; nullopt when there is none.
std::optional<std::pair<std::u32string, std::u32string>> split_at_comma(const std::u32string& text) {
    std::size_t comma = text.find(U'，');
    if (comma == std::u32string::npos) comma = text.find(U',');
    if (comma == std::u32string::npos || comma == 0 || comma + 1 == text.size()) return std::nullopt;
    return std::make_pair(strip(text.substr(0, comma)), strip(text.substr(comma + 1)));
}

// The clause rules on the key sentence.
std::u32string apply_clause_rules(const std::u32string& text) {
    const auto parts = split_at_comma(text);
    if (!parts) return text;
    const auto& [first, second] = *parts;
    const Patterns& p = patterns();
    const bool first_is_context = first.size() <= 10 && found_by_any(p.context_indicators, first);
    const bool first_is_speech = p.speech_verbs.found_in(first);

    if (second.starts_with(U"需要") || second.starts_with(U"想要") || second.starts_with(U"希望")) {
        const std::u32string action = strip(std::u32string_view(second).substr(2));
        if (!action.empty() && first.size() + action.size() <= 16) return first + U"的" + action;
        return action.empty() ? first : action;
    }
    if (first_is_context) return second;
    if (first_is_speech) {
        const auto person = p.person.match(first);
        const std::u32string speaker = person ? (*person)[1] : U"";
        std::u32string object = second;
        const std::size_t further_comma = object.find_first_of(U"，,");
        if (further_comma != std::u32string::npos) object = strip(object.substr(0, further_comma));
        for (auto noise : SPEECH_OBJECT_NOISE) text::erase_all(object, noise);
        if (!speaker.empty() && speaker.size() + object.size() <= 16) {
            std::u32string view = speaker + U"的" + object + U"观点";
            return view.size() > 16 ? speaker + object : view;
        }
        return object.empty() ? first : object;
    }
    if (text.size() > 20) return first;
    return text;
}

// --- The steps of a title from the user's reply ---

// The reply without the new-conversation marker, a leading greeting and trailing question
// marks; empty when nothing is left.
std::u32string without_marker_and_greeting(const std::u32string& full) {
    std::u32string text = full;
    static const std::u32string marker = utf8::decode(NEW_CONVERSATION_MARKER);
    text::erase_all(text, marker);
    text = strip(text);
    // A plain prefix test on the lower-cased text, without a word boundary.
    const std::u32string_view greeting = first_prefix(GREETINGS, text::lower(text));
    if (!greeting.empty()) text = text::left_strip(std::u32string_view(text).substr(std::min(greeting.size(), text.size())), GREETING_STRIP);
    return text::right_strip(text, QUESTION_MARKS);
}

struct KeySentence {
    std::u32string key;
    std::vector<std::u32string> context;  // short pieces of background, in order
};

// The key sentence: the first one that is not a short piece of background; failing that
// the longest sentence, or the whole text when it has none.
KeySentence key_sentence(const std::u32string& text) {
    const Patterns& p = patterns();
    std::vector<std::u32string> sentences;
    for (const auto& piece : p.sentence_split.split(text)) {
        std::u32string sentence = strip(piece);
        if (!sentence.empty()) sentences.push_back(text::right_strip(sentence, QUESTION_MARKS));
    }
    KeySentence found;
    for (const auto& sentence : sentences) {
        const bool is_context = found_by_any(p.context_indicators, sentence);
        const bool is_question = found_by_any(p.question_indicators, sentence);
        if (is_context && !is_question && sentence.size() <= 15) {
            found.context.push_back(sentence);
        } else if (found.key.empty()) {
            found.key = sentence;
        }
    }
    if (found.key.empty()) {
        found.key = text;
        if (!sentences.empty()) {
            found.key = sentences.front();
            for (const auto& sentence : sentences) {
                if (sentence.size() > found.key.size()) found.key = sentence;
            }
        }
    }
    return found;
}

// Only the first request prefix the text begins with is considered, and only when at
// least two characters stay.
void drop_request_prefix(std::u32string& text) {
    if (const auto prefix = first_prefix(REQUEST_PREFIXES, text); !prefix.empty()) {
        std::u32string rest = text::left_strip(std::u32string_view(text).substr(prefix.size()), REQUEST_PREFIX_STRIP);
        if (rest.size() >= 2) text = std::move(rest);
    }
}

// The fixed title of a special question, when the reply is one.
std::optional<std::u32string_view> special_title(const std::u32string& full, const std::u32string& text) {
    for (const auto& [pattern, title] : patterns().special) {
        if (pattern.found_in(full) && (pattern.found_in(text) || full.size() <= 20)) return title;
    }
    return std::nullopt;
}

void drop_fillers_and_particles(std::u32string& text) {
    for (auto filler : FILLERS) text::erase_all(text, filler);
    while (!text.empty() && TRAILING_PARTICLES.find(text.back()) != std::u32string_view::npos) {
        if (text.size() <= 3) break;
        text.pop_back();
    }
}

// A short title gains the place named in the first piece of background that names one.
void prepend_location(std::u32string& text, const std::vector<std::u32string>& context) {
    if (context.empty() || text.size() > 12) return;
    for (const auto& sentence : context) {
        const auto found = patterns().location.search(sentence);
        if (found && (*found)[1].size() + text.size() <= 16) {
            text = (*found)[1] + text;
            return;
        }
    }
}

// "Verb object" becomes "object noun-of-the-verb" when that fits; the first matching verb decides.
void restructure(std::u32string& text) {
    for (const auto& [pattern, suffix] : patterns().restructure) {
        if (const auto found = pattern.match(text)) {
            std::u32string restructured = strip((*found)[1]) + std::u32string(suffix);
            if (restructured.size() >= 2 && restructured.size() <= 18) text = std::move(restructured);
            return;
        }
    }
}

// Cut to 16 characters, at a break character from the 9th on when there is one.
std::u32string cut_to_title(std::u32string text) {
    text = strip(text, FIRST_FINAL_STRIP);
    if (text.size() > 16) {
        std::size_t cut = 16;
        for (std::size_t index = 16; index >= 9; --index) {
            if (BREAK_CHARACTERS.find(text[index]) != std::u32string_view::npos) {
                cut = index;
                break;
            }
        }
        text.resize(cut);
    }
    return strip(text, LAST_FINAL_STRIP);
}

}  // namespace

bool _is_greeting(std::string_view summary) {
    summary = scanned_head(summary);
    if (summary.empty()) return false;
    const std::u32string text = utf8::decode(summary);
    static const auto lowered_patterns = [] {
        std::array<std::u32string, GREETING_PATTERNS.size()> lowered;
        for (std::size_t i = 0; i < lowered.size(); ++i) lowered[i] = text::lower(GREETING_PATTERNS[i]);
        return lowered;
    }();
    const std::u32string lowered = text::lower(text);
    for (const auto& phrase : lowered_patterns) {
        if (contains(lowered, phrase)) return true;
    }
    for (auto phrase : SKIP_PATTERNS) {
        if (contains(text, phrase)) return true;
    }
    return false;
}

std::string _generate_topic(std::string_view summary) {
    summary = scanned_head(summary);
    if (summary.empty()) return {};
    std::u32string text = strip(utf8::decode(summary));
    for (auto phrase : SKIP_PATTERNS) {
        if (contains(text, phrase)) return {};
    }
    text.erase(0, first_prefix(AI_PREFIXES, text).size());
    // The order of the separators decides, not their position in the text.
    for (auto separator : TOPIC_SEPARATORS) {
        const std::size_t at = text.find(separator);
        if (at != std::u32string::npos && at >= 1 && at <= 25) {
            text.resize(at);
            break;
        }
    }
    text = strip(text);
    if (text.size() > 20) text.resize(20);
    return result_of(text);
}

std::string _generate_topic_from_user(std::string_view feedback) {
    feedback = scanned_head(feedback);
    if (feedback.empty()) return {};
    const std::u32string full = strip(utf8::decode(feedback));
    const std::u32string text = without_marker_and_greeting(full);
    if (text.empty()) return {};

    KeySentence sentence = key_sentence(text);
    std::u32string title = apply_clause_rules(sentence.key);
    drop_request_prefix(title);
    if (const auto fixed = special_title(full, title)) return utf8::encode(*fixed);
    drop_fillers_and_particles(title);
    prepend_location(title, sentence.context);
    restructure(title);
    return result_of(cut_to_title(std::move(title)));
}

}  // namespace zelk
