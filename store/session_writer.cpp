// SessionManager's writer: a change schedules a save, and one thread of the store's own
// writes the whole list (merged with another process's file first) while nobody waits.
#include "store/session_manager.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "store/session_records.h"

namespace zelk {

using namespace session_records;

namespace {

// The writer waits this long before it takes its snapshot, so that the thread it was
// woken by (a reply being handed over, whose call reads the store next) goes first,
// and a burst of changes is written once.
constexpr auto WRITE_DELAY = std::chrono::milliseconds(2);

}  // namespace

void SessionManager::save_locked() {
    ++changes_;
    changed_.notify_one();
}

bool SessionManager::flush() {
    std::unique_lock lock(mutex_);
    if (stored_changes_ < changes_ && attempted_changes_ >= changes_) {
        ++changes_;  // the last save failed: try again
        changed_.notify_all();
    }
    const std::uint64_t wanted = changes_;
    if (attempted_changes_ < wanted) {
        flush_requested_ = true;
        changed_.notify_all();
        saved_.wait(lock, [&] { return attempted_changes_ >= wanted; });
    }
    return stored_changes_ >= wanted;
}

void SessionManager::write_changes() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || changes_ != attempted_changes_; });
        if (changes_ == attempted_changes_) return;  // stopping with nothing left to write
        changed_.wait_for(lock, WRITE_DELAY, [&] { return stopping_ || flush_requested_; });
        flush_requested_ = false;

        std::uint64_t target = changes_;
        lock.unlock();
        std::vector<std::shared_ptr<const void>> owners;
        std::vector<FilePiece> pieces;
        std::vector<const void*> keys;
        const bool saved = store_file_.save_mapped(
            [&](const std::shared_ptr<const MappedFile>& theirs) {
                std::lock_guard relock(mutex_);
                target = changes_;
                compose_locked(theirs, pieces, keys, owners);
                return std::span(pieces);
            },
            JSON_READ_AHEAD);
        lock.lock();
        if (saved && store_file_.written()) adopt_written_locked(pieces, keys, *store_file_.written());
        lock.unlock();
        pieces.clear();
        owners.clear();  // dropped outside the lock
        lock.lock();
        attempted_changes_ = std::max(attempted_changes_, target);
        if (saved) {
            stored_changes_ = std::max(stored_changes_, target);
            forget_saved_locked(target);
        }
        saved_.notify_all();
    }
}

// The separator between two records, taken from the mapping itself when both lie there
// one after the other: the writer then copies the whole stretch from the file at once.
// (Read from the flag, not the bytes: touching the mapping would fault its pages in.)
std::string_view SessionManager::separator_before(const Entry& previous, const Entry& next) {
    const char* const gap = previous.text.data() + previous.text.size();
    if (next.follows_separator && previous.text_owner == next.text_owner &&
        gap + RECORD_SEPARATOR.size() == next.text.data())
        return {gap, RECORD_SEPARATOR.size()};
    return RECORD_SEPARATOR;
}

void SessionManager::compose_locked(const std::shared_ptr<const MappedFile>& theirs, std::vector<FilePiece>& pieces,
                                    std::vector<const void*>& keys, std::vector<std::shared_ptr<const void>>& owners) {
    if (theirs) {
        bool as_written = false;
        if (auto entries = entries_of(theirs, as_written)) take_in_locked(std::move(*entries));
    }
    // The text of dump_pretty(list): the records' texts, and the changed records serialised
    // straight into the file (a reply may be hundreds of megabytes, held twice in its record).
    const auto current = current_index_locked();
    owners.reserve(sessions_.size());
    pieces.reserve(2 * sessions_.size() + 1);
    keys.reserve(2 * sessions_.size() + 1);
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        Entry& entry = sessions_[i];
        pieces.push_back({i == 0 ? LIST_OPENING : separator_before(sessions_[i - 1], entry), {}});
        keys.push_back(nullptr);
        if (entry.text.empty()) {
            std::shared_ptr<const ordered_json> record = entry.record;
            keys.push_back(record.get());
            pieces.push_back({{}, [record](nlohmann::detail::output_adapter_protocol<char>& out) {
                                  write_record_text(*record, out);
                              }});
            owners.push_back(std::move(record));
            continue;
        }
        // Nobody needs the parsed form of a written record but the current one's users.
        if (i != current) entry.record.reset();
        keys.push_back(entry.text.data());
        pieces.push_back({entry.text, {}});
        owners.push_back(entry.text_owner);
    }
    pieces.push_back({sessions_.empty() ? EMPTY_LIST : LIST_CLOSING, {}});
    keys.push_back(nullptr);
}

void SessionManager::adopt_written_locked(const std::vector<FilePiece>& pieces, const std::vector<const void*>& keys,
                                          const MappedFile& written) {
    const auto size_of = [](const FilePiece& piece) { return piece.write ? piece.written : piece.text.size(); };
    std::size_t total = 0;
    for (const FilePiece& piece : pieces) total += size_of(piece);
    if (total != written.text().size()) return;
    // A written record (by its text's or its parsed form's address) -> its place in the file.
    std::unordered_map<const void*, std::pair<std::size_t, std::size_t>> places;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (keys[i]) places.emplace(keys[i], std::pair(offset, size_of(pieces[i])));
        offset += size_of(pieces[i]);
    }
    const auto file = store_file_.written();
    const auto current = current_index_locked();
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        Entry& entry = sessions_[i];
        const void* key = entry.text.empty() ? static_cast<const void*>(entry.record.get()) : entry.text.data();
        const auto found = key ? places.find(key) : places.end();
        if (found == places.end()) continue;  // changed again since, or new
        entry.text = file->text().substr(found->second.first, found->second.second);
        entry.text_owner = file;
        // Every record but the first was written after the record separator.
        entry.follows_separator = found->second.first != pieces.front().text.size();
        if (i != current) entry.record.reset();
    }
}

}  // namespace zelk
