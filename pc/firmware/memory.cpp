// The extender's two bump pools, backed by host memory aligned to 64 KB so that
// "raise to the next multiple of 65536" works on real addresses.
#include "pc/firmware/firmware.h"
#include "pc/firmware/internal.h"
#include "pc/machine.h"
#include "pc/zeroed_memory.h"
#include "platform/platform.h"
#include <cstdint>

namespace pc {
namespace {

// Conventional memory: linear 0..9FFFFh; the pool is the part DOS left free.
constexpr std::uint32_t conventional_size = 0xA0000;
constexpr std::uint32_t low_pool_start = 0x20000;

FirmwareState& state() { return machine().firmware; }

// Fresh zeroed storage: only the pages the show writes take host memory.
std::uint8_t* aligned_base(ZeroedBytes& storage, std::size_t size)
{
    storage = ZeroedBytes();
    storage.resize(size + 65536);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
    return storage.data() + ((65536 - (address & 0xFFFF)) & 0xFFFF);
}

bool take(MemoryPool& pool, std::uint32_t size, std::uint8_t*& block)
{
    if (static_cast<std::size_t>(pool.limit - pool.top) < size) return false;
    block = pool.top;
    pool.top += size;
    return true;
}

}  // namespace

void reset_memory(PoolSizes sizes)
{
    FirmwareState& s = state();
    s.conventional = aligned_base(s.conventional_storage, conventional_size);
    const std::uint32_t low =
        sizes.low < conventional_size - low_pool_start ? sizes.low : conventional_size - low_pool_start;
    s.low_pool.base = s.conventional + low_pool_start;
    s.low_pool.top = s.low_pool.base;
    s.low_pool.limit = s.low_pool.base + low;
    s.high_pool.base = aligned_base(s.high_pool.storage, sizes.high);
    s.high_pool.top = s.high_pool.base;
    s.high_pool.limit = s.high_pool.base + sizes.high;
}

std::uint8_t* conventional_memory() { return state().conventional; }

std::uint8_t* real_mode_buffer(std::uint16_t segment, std::uint16_t offset, std::uint32_t size)
{
    const std::uint32_t linear = (static_cast<std::uint32_t>(segment) << 4) + offset;
    if (!state().conventional || linear >= conventional_size || size > conventional_size - linear) return nullptr;
    return state().conventional + linear;
}

}  // namespace pc

bool low_alloc(std::uint32_t size, std::uint8_t*& block) { return pc::take(pc::state().low_pool, size, block); }
bool high_alloc(std::uint32_t size, std::uint8_t*& block) { return pc::take(pc::state().high_pool, size, block); }
bool any_alloc(std::uint32_t size, std::uint8_t*& block) { return low_alloc(size, block) || high_alloc(size, block); }

std::uint8_t* get_high_pool_top() { return pc::state().high_pool.top; }

void set_high_pool_top(std::uint8_t* top)
{
    pc::MemoryPool& pool = pc::state().high_pool;
    if (top >= pool.base && top <= pool.limit) pool.top = top;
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
    const std::uint8_t* conventional = pc::state().conventional;
    if (!conventional || p < conventional || p >= conventional + pc::conventional_size) return false;
    const auto linear = static_cast<std::uint32_t>(p - conventional);
    segment = static_cast<std::uint16_t>(linear >> 4);
    offset = static_cast<std::uint16_t>(linear & 15);
    return true;
}
