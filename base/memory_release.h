#pragma once
// Handing memory the process no longer uses back to the system.
#include <cstddef>

namespace zelk {

// Returns the allocator's free memory to the system where the allocator keeps it (as the
// reserves of the threads that used it).
void release_free_memory();
// The size of the system's memory pages.
std::size_t memory_page_size();
// Tells the system that the whole pages in [begin, begin + length) are not read again
// before they are freed, so that it may take them back at once. Does nothing where the
// system offers no such hint for heap memory.
void discard_pages(void* begin, std::size_t length);

}  // namespace zelk
