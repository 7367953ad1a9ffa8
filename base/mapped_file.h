#pragma once
// A read-only memory mapping of a private copy of a whole file, for large files we read
// often but change only by replacing them: the text stays in the page cache instead of
// being copied into the heap, and the mapping keeps its version of the file readable
// whatever happens to the file: replaced by a rename, or written in place by another
// program (which, for a mapping of the file itself, could truncate it under us).
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace zelk {

class MappedFile {
public:
    // Copies the file (in the kernel) and maps the copy with at least `padding` readable
    // zero bytes after its end (for parsers that read ahead). Null with errno set when it
    // cannot be opened, copied or mapped; `info` receives the file's status as it was
    // opened, with the size that was copied.
    static std::shared_ptr<const MappedFile> map(const std::filesystem::path& path, std::size_t padding,
                                                 struct stat* info = nullptr);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {data_, size_}; }
    // Whether `piece` lies within text(), and where in the file it starts.
    bool holds(std::string_view piece) const {
        return piece.data() >= data_ && piece.data() + piece.size() <= data_ + size_;
    }
    off_t offset_of(std::string_view piece) const { return static_cast<off_t>(piece.data() - data_); }
    // The mapped copy, open for reading: lets its bytes be copied to another file by the
    // kernel without being read through the mapping.
    int fd() const { return fd_; }
    // Bytes readable from text().data(): the text and the padding.
    std::size_t readable() const { return mapped_; }

private:
    MappedFile(int fd, const char* data, std::size_t size, std::size_t mapped)
        : fd_(fd), data_(data), size_(size), mapped_(mapped) {}
    int fd_;
    const char* data_;
    std::size_t size_;
    std::size_t mapped_;
};

}  // namespace zelk
