// The extender's two bump pools, backed by host memory aligned to 64 KB so that
// "raise to the next multiple of 65536" works on real addresses.
#include "pc/firmware/firmware.h"
#include "pc/firmware/internal.h"
#include "pc/zeroed_memory.h"
#include "platform/platform.h"
#include <cstdint>

namespace pc {
namespace {

struct Pool {
    ZeroedBytes storage;
    std::uint8_t* base = nullptr;  // 64 KB aligned
    std::uint8_t* top = nullptr;
    std::uint8_t* limit = nullptr;
};

// Conventional memory: linear 0..9FFFFh; the pool is the part DOS left free.
constexpr std::uint32_t conventional_size = 0xA0000;
constexpr std::uint32_t low_pool_start = 0x20000;

ZeroedBytes conventional_storage;
std::uint8_t* conventional = nullptr;
Pool low_pool;
Pool high_pool;

// Fresh zeroed storage: only the pages the show writes take host memory.
std::uint8_t* aligned_base(ZeroedBytes& storage, std::size_t size)
{
    storage = ZeroedBytes();
    storage.resize(size + 65536);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
    return storage.data() + ((65536 - (address & 0xFFFF)) & 0xFFFF);
}

bool take(Pool& pool, std::uint32_t size, std::uint8_t*& block)
{
    if (static_cast<std::size_t>(pool.limit - pool.top) < size) return false;
    block = pool.top;
    pool.top += size;
    return true;
}

}  // namespace

void reset_memory(PoolSizes sizes)
{
    conventional = aligned_base(conventional_storage, conventional_size);
    const std::uint32_t low =
        sizes.low < conventional_size - low_pool_start ? sizes.low : conventional_size - low_pool_start;
    low_pool.base = conventional + low_pool_start;
    low_pool.top = low_pool.base;
    low_pool.limit = low_pool.base + low;
    high_pool.base = aligned_base(high_pool.storage, sizes.high);
    high_pool.top = high_pool.base;
    high_pool.limit = high_pool.base + sizes.high;
}

std::uint8_t* conventional_memory() { return conventional; }

std::uint8_t* real_mode_buffer(std::uint16_t segment, std::uint16_t offset, std::uint32_t size)
{
    const std::uint32_t linear = (static_cast<std::uint32_t>(segment) << 4) + offset;
    if (linear >= conventional_size || size > conventional_size - linear) return nullptr;
    return conventional + linear;
}

}  // namespace pc

bool low_alloc(std::uint32_t size, std::uint8_t*& block) { return pc::take(pc::low_pool, size, block); }
bool high_alloc(std::uint32_t size, std::uint8_t*& block) { return pc::take(pc::high_pool, size, block); }
bool any_alloc(std::uint32_t size, std::uint8_t*& block) { return low_alloc(size, block) || high_alloc(size, block); }

std::uint8_t* get_high_pool_top() { return pc::high_pool.top; }

void set_high_pool_top(std::uint8_t* top)
{
    if (top >= pc::high_pool.base && top <= pc::high_pool.limit) pc::high_pool.top = top;
}

std::uint8_t* align_to_64k(std::uint8_t* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return block + (65536 - (address & 0xFFFF));
}

std::uint8_t* real_mode_pointer(std::uint16_t segment, std::uint16_t offset)
{
    return pc::real_mode_buffer(segment, offset, 1);
}

bool to_real_mode_address(const std::uint8_t* p, std::uint16_t& segment, std::uint16_t& offset)
{
    if (p < pc::conventional || p >= pc::conventional + pc::conventional_size) return false;
    const auto linear = static_cast<std::uint32_t>(p - pc::conventional);
    segment = static_cast<std::uint16_t>(linear >> 4);
    offset = static_cast<std::uint16_t>(linear & 15);
    return true;
}
