#pragma once
// Whether a conversation mentions a text: in its titles, its report, the reply, or the text
// of any of its messages (not in ids, times, folders or member names).
#include <memory>
#include <string_view>

#include "base/caseless_finder.h"

namespace zelk {

class RecordSearch {
public:
    explicit RecordSearch(const CaselessFinder& text);
    ~RecordSearch();
    RecordSearch(const RecordSearch&) = delete;
    RecordSearch& operator=(const RecordSearch&) = delete;

    // `record`: a record's JSON text as the store keeps it (valid UTF-8). Nothing of it is
    // kept once the answer is given. An unreadable record mentions nothing.
    bool mentions(std::string_view record);

private:
    struct Reader;
    const CaselessFinder& text_;
    std::unique_ptr<Reader> reader_;
};

}  // namespace zelk
