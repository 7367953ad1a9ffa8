#include "base/memory_release.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zelk {

void release_free_memory() { malloc_trim(0); }

std::size_t memory_page_size() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

void discard_pages(void* begin, std::size_t length) { ::madvise(begin, length, MADV_DONTNEED); }

}  // namespace zelk
