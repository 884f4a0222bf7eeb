#include "pc/zeroed_memory.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace pc {
namespace {
// Below this a block comes from the ordinary heap, zeroed there.
constexpr std::size_t page_block_minimum = 64 * 1024;
}  // namespace

void* allocate_zeroed(std::size_t bytes)
{
    if (bytes < page_block_minimum) {
        void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // Anonymous pages read as zeros and are backed only once written.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void free_zeroed(void* block, std::size_t bytes)
{
    if (!block) return;
    if (bytes < page_block_minimum) std::free(block);
    else munmap(block, bytes);
}

}  // namespace pc
