#include "core/memory.h"

#include "core/exits.h"
#include "platform/platform.h"

std::uint8_t* low_alloc_or_exit(std::uint32_t size)
{
    std::uint8_t* block = nullptr;
    if (!low_alloc(size, block)) out_of_memory_exit();
    return block;
}

std::uint8_t* high_alloc_or_exit(std::uint32_t size)
{
    std::uint8_t* block = nullptr;
    if (!high_alloc(size, block)) out_of_memory_exit();
    return block;
}

std::uint8_t* any_alloc_or_exit(std::uint32_t size)
{
    std::uint8_t* block = nullptr;
    if (!any_alloc(size, block)) out_of_memory_exit();
    return block;
}
