#include "base/memory_release.h"

#include <windows.h>
#include <malloc.h>

namespace zelk {

void release_free_memory() { _heapmin(); }

std::size_t memory_page_size() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

// The heap's pages cannot be discarded while the heap owns them: the text's memory goes back
// when it is freed.
void discard_pages(void*, std::size_t) {}

}  // namespace zelk
