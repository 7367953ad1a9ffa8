#pragma once
// One immutable text held by several owners: a report of hundreds of megabytes is kept once
// by the history, the current report, the standby conversation and the open round.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelk {

class SharedText {
public:
    SharedText() : text_(empty_text()) {}
    SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    std::size_t size() const { return text_->size(); }
    bool empty() const { return text_->empty(); }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.text_ == b.text_ || *a.text_ == *b.text_; }
    friend bool operator==(const SharedText& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return *a.text_ == b; }
    friend bool operator==(const SharedText& a, const char* b) { return *a.text_ == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << *text.text_; }

private:
    static const std::shared_ptr<const std::string>& empty_text() {
        static const auto empty = std::make_shared<const std::string>();
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

// A JSON value made of it holds a copy of the text.
inline void to_json(nlohmann::ordered_json& json, const SharedText& text) { json = text.str(); }

}  // namespace zelk
