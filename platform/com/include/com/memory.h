// Hints to the system about large blocks of memory.
#pragma once

#include <cstddef>

namespace com {

// Asks for huge pages behind the whole 2 MiB pages inside [data, data + bytes), for a block
// about to be filled once from start to end (a client table of a long trace): the system
// then clears and maps it 2 MiB at a time instead of faulting in 4 KiB pages one by one.
// Only a hint, and only for memory not yet touched; blocks under 4 MiB are left alone.
void advise_huge_pages(void* data, std::size_t bytes) noexcept;

}  // namespace com
