// Zero-filled memory that costs nothing until it is written: large blocks come straight
// from the system as untouched pages, so an emulated memory of many megabytes takes host
// memory only for the pages its program uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace pc {

// Allocates `bytes` of zeroed memory; throws std::bad_alloc on failure.
void* allocate_zeroed(std::size_t bytes);
void free_zeroed(void* block, std::size_t bytes);

// An allocator whose memory is zero already: value-initialising an element writes
// nothing, so resize() of a fresh vector touches no page.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    constexpr ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(allocate_zeroed(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { free_zeroed(p, n * sizeof(T)); }

    // Value-initialisation of a trivial type is all zero bytes, which the memory holds.
    template <typename U>
    void construct(U*) noexcept
    {
        static_assert(std::is_trivial_v<U>);
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Bytes that start as zeros: size them with resize(), not assign().
using ZeroedBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

}  // namespace pc
