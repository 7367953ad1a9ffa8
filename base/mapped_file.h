#pragma once
// A read-only view of a private copy of a whole file, for large files we read often but
// change only by replacing them. The view keeps its version of the file readable whatever
// happens to the file: replaced by a rename, or written in place by another program
// (which, for a mapping of the file itself, could truncate it under us). Where the system
// allows, the copy is made by the kernel and mapped, so the text stays in the page cache
// instead of being copied into the heap.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/file_identity.h"

namespace zelk {

class MappedFile {
public:
    // Copies the file and maps the copy with at least `padding` readable zero bytes after its
    // end (for parsers that read ahead). Null with errno set when it cannot be opened, copied
    // or mapped; `version` receives the file's identity as it was opened, with the size that
    // was copied.
    static std::shared_ptr<const MappedFile> map(const std::filesystem::path& path, std::size_t padding,
                                                 FileIdentity* version = nullptr);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {data_, size_}; }
    // Whether `piece` lies within text().
    bool holds(std::string_view piece) const {
        return piece.data() >= data_ && piece.data() + piece.size() <= data_ + size_;
    }
    // Bytes readable from text().data(): the text and the padding.
    std::size_t readable() const { return readable_; }
    // Appends `run`, a piece of text(), to the file open for writing as `descriptor` (see
    // system_file.h): copied from file to file by the kernel where it can, so that a large run
    // is never read through memory. False with errno set on failure.
    bool append_to(int descriptor, std::string_view run) const;

    // What holds the bytes: the system's mapping, or a buffer.
    struct Storage;

private:
    MappedFile(std::unique_ptr<Storage> storage, const char* data, std::size_t size, std::size_t readable);
    std::unique_ptr<Storage> storage_;
    const char* data_;
    std::size_t size_;
    std::size_t readable_;
};

}  // namespace zelk
