#include "store/light_entry.h"

#include <array>

#include <simdjson.h>

#include "base/json_file.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;

// The library's serializer writes valid UTF-8 as it stands except for the ASCII characters
// it escapes; what it writes for each of those is asked of it once.
const std::array<std::string, 128>& ascii_escapes() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> escapes;
        for (std::size_t c = 0; c < escapes.size(); ++c) {
            const std::string written = dump_compact(ordered_json(std::string(1, static_cast<char>(c))));
            if (written.size() != 3) escapes[c] = written.substr(1, written.size() - 2);
        }
        return escapes;
    }();
    return table;
}

// A JSON string exactly as the store's serializer writes it. An entry is written for every
// record at each load: looking the escapes up keeps that as fast as escaping by hand, where
// the serializer's own byte-by-byte decoding would add a tenth to the load.
void append_string(std::string& out, const std::string& text) {
    if (!simdjson::validate_utf8(text.data(), text.size())) {
        out += dump_compact(ordered_json(text));  // replaces what is not UTF-8
        return;
    }
    const auto& escapes = ascii_escapes();
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= escapes.size() || escapes[byte].empty()) continue;
        out.append(text, run, i - run);
        out += escapes[byte];
        run = i + 1;
    }
    out.append(text, run, std::string::npos);
    out += '"';
}

class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}

    void member(const char* key, const std::string& value) {
        open(key);
        append_string(out_, value);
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
