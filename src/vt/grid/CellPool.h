#pragma once
// Memory for the cells of rows. A session makes rows by the thousand while its scrollback fills,
// nearly all of one size; a heap allocation each, and a page fault for every page of them, made
// the first 10,000 lines of a session several times slower than the rest. Rows take their cells
// from large blocks instead, mapped and filled in one call and reused as rows come and go. Shared
// by every terminal of the process; thread-safe.
#include <cstddef>

namespace vt {

void* allocateCells(size_t bytes);
void freeCells(void* p, size_t bytes) noexcept;

// Bytes the pool holds mapped, and of them those in blocks with no live row (kept for reuse up to
// a limit, then given back).
struct CellPoolStats {
    size_t mapped = 0;
    size_t idle = 0;
};
CellPoolStats cellPoolStats();

template <typename T> struct CellAllocator {
    using value_type = T;
    CellAllocator() = default;
    template <typename U> CellAllocator(const CellAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(allocateCells(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { freeCells(p, n * sizeof(T)); }
    template <typename U> bool operator==(const CellAllocator<U>&) const noexcept { return true; }
};

} // namespace vt
