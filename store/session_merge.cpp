// SessionManager's merge with the file another process wrote: its records read into
// entries, taken in by id, and the change numbers a save has covered let go.
#include "store/session_manager.h"

#include <unordered_set>

#include "base/json_input.h"
#include "store/session_records.h"

namespace zelk {

using namespace session_records;

std::optional<std::vector<SessionManager::Entry>> SessionManager::entries_of(const std::shared_ptr<const MappedFile>& file,
                                                              bool& as_written) {
    std::string reason;
    auto records = index_records(file->text(), file->readable(), reason);
    as_written = false;
    if (!records) {
        store_file_.reject(reason);
        return std::nullopt;
    }
    std::vector<Entry> entries;
    entries.reserve(records->size());
    // The file is as this store would write it when every record and every piece between
    // them is laid out so.
    as_written = true;
    const char* expected = file->text().data();
    for (std::size_t i = 0; i < records->size(); ++i) {
        IndexedRecord& indexed = (*records)[i];
        const std::string_view gap(expected, static_cast<std::size_t>(indexed.text.data() - expected));
        as_written = as_written && indexed.in_store_layout && gap == (i == 0 ? LIST_OPENING : RECORD_SEPARATOR);
        expected = indexed.text.data() + indexed.text.size();
        Entry entry{{}, {}, {}, std::move(indexed.fields)};
        if (indexed.in_store_layout) {
            entry.text = indexed.text;
            entry.text_owner = file;
            entry.follows_separator = i > 0 && gap == RECORD_SEPARATOR;
        } else {  // written again in the store's layout at the next save
            try {
                entry.record = std::make_shared<ordered_json>(parse_json_input(indexed.text));
            } catch (const JsonInputError& error) {
                store_file_.reject(std::string("is not valid JSON: ") + error.what());
                return std::nullopt;
            }
        }
        entries.push_back(std::move(entry));
    }
    const std::string_view rest(expected, static_cast<std::size_t>(file->text().end() - expected));
    as_written = as_written && rest == (records->empty() ? EMPTY_LIST : LIST_CLOSING);
    return entries;
}

// Merges the list another process wrote into ours (the rules are in the header).
void SessionManager::take_in_locked(std::vector<Entry> theirs) {
    std::unordered_map<std::string, std::size_t> ours;  // first record of each id
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        if (const auto& id = sessions_[i].fields.id) ours.emplace(*id, i);
    }
    std::unordered_set<std::string> in_theirs;
    for (const auto& entry : theirs) {
        if (const auto& id = entry.fields.id) in_theirs.insert(*id);
    }
    // A record created here whose id another process happened to pick as well gets a new one.
    for (auto created = created_ids_.begin(); created != created_ids_.end();) {
        const auto mine = ours.find(created->first);
        if (!in_theirs.count(created->first) || mine == ours.end()) {
            ++created;
            continue;
        }
        const std::string old_id = created->first;
        const std::string new_id = unused_id_locked(&theirs);
        const std::size_t index = mine->second;
        edit_locked(index)["id"] = new_id;
        edited_locked(index);
        ours.erase(mine);
        ours.emplace(new_id, index);
        if (const auto change = changed_ids_.find(old_id); change != changed_ids_.end()) {
            changed_ids_.emplace(new_id, change->second);
            changed_ids_.erase(change);
        }
        const std::uint64_t number = created->second;
        created = created_ids_.erase(created);
        created_ids_.emplace(new_id, number);
        if (current_id_ == old_id) current_id_ = new_id;
    }

    const auto current = current_id_ ? ours.find(*current_id_) : ours.end();
    const bool waiting_here = current != ours.end() && has_status(sessions_[current->second].fields, "waiting");
    std::vector<Entry> merged;
    merged.reserve(theirs.size() + changed_ids_.size());
    std::unordered_set<std::string> placed;
    for (auto& entry : theirs) {
        const auto& id = entry.fields.id;
        if (!id || !placed.insert(*id).second) {  // no id, or a later duplicate: nothing here acts on it
            merged.push_back(std::move(entry));
            continue;
        }
        if (deleted_ids_.count(*id)) continue;
        const auto mine = ours.find(*id);
        if (mine != ours.end() && changed_ids_.count(*id)) {
            merged.push_back(std::move(sessions_[mine->second]));
            continue;
        }
        const bool reopen = waiting_here && mine == current && has_status(entry.fields, "interrupted");
        merged.push_back(std::move(entry));
        if (reopen) {
            // Another server started while a call waits here, and its start marked every
            // record left "waiting" as "interrupted", ours too. Our copy is unchanged since
            // our last save, so the file's version wins, but the conversation is not over:
            // it waits again.
            // The edit goes through edit_locked, which parses the record, keeps a save that
            // is writing it on its own copy and marks it changed; it acts on sessions_ by
            // index, and the record is the last of `merged`. Swapping the two vectors (their
            // buffers only: no entry moves, so the indices in `ours` stay good) lets it edit
            // that record, and swapping back makes sessions_ ours again for the rest of the
            // loop. The change is numbered for this save, which is composing now and writes
            // it, not for the save to come: numbered later, it would still count as changed
            // here after it is written and win against other servers' changes to it.
            std::swap(merged, sessions_);
            ordered_json& record = edit_locked(sessions_.size() - 1);
            record["status"] = "waiting";
            record["completed_at"] = nullptr;
            record["feedback"] = nullptr;
            edited_locked(sessions_.size() - 1);
            changed_ids_[*sessions_.back().fields.id] = changes_;
            std::swap(merged, sessions_);
        }
    }
    // Ours that the file lacks: created here, or changed here after a deletion elsewhere.
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const auto& id = sessions_[i].fields.id;
        if (id && !in_theirs.count(*id) && changed_ids_.count(*id) && ours.at(*id) == i) {
            merged.push_back(std::move(sessions_[i]));
        }
    }
    sessions_ = std::move(merged);
    if (current_id_ && !index_of_locked(*current_id_)) {  // deleted elsewhere
        current_id_.reset();
        force_new_ = true;
    }
}

void SessionManager::forget_saved_locked(std::uint64_t saved_up_to) {
    for (auto* numbers : {&changed_ids_, &created_ids_, &deleted_ids_}) {
        std::erase_if(*numbers, [&](const auto& item) { return item.second <= saved_up_to; });
    }
}

}  // namespace zelk
