#include "store/light_entry.h"

#include "base/json_file.h"

namespace zelk {
namespace {

class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}

    void member(const char* key, const std::string& value) {
        open(key);
        append_json_string(value, out_);
    }
    void member(const char* key, const std::optional<std::string>& value) {
        if (value) {
            member(key, *value);
        } else {
            open(key);
            out_ += "null";
        }
    }
    void member(const char* key, std::size_t value) {
        open(key);
        out_ += std::to_string(value);
    }
    void close() { out_ += '}'; }

private:
    // Keys are ours and need no escaping.
    void open(const char* key) {
        out_ += out_.empty() ? "{\"" : ", \"";
        out_ += key;
        out_ += "\": ";
    }

    std::string& out_;
};

}  // namespace

// Written member by member rather than through an ordered_json and dump_line: an entry is
// made for every record at each load, and a whole ordered_json per entry costs nine times as much.
std::string entry_line(const LightEntry& entry) {
    std::string line;
    line.reserve(160 + entry.first_user_text.size() + entry.summary.size() + entry.auto_title.size());
    LineWriter writer(line);
    writer.member("id", entry.id);
    writer.member("timestamp", entry.timestamp);
    writer.member("completed_at", entry.completed_at);
    writer.member("status", entry.status);
    writer.member("auto_title", entry.auto_title);
    if (entry.custom_title) writer.member("custom_title", *entry.custom_title);
    writer.member("message_count", entry.message_count);
    writer.member("first_user_text", entry.first_user_text);
    writer.member("summary", entry.summary);
    writer.close();
    return line;
}

}  // namespace zelk
