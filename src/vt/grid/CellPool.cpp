#include "vt/grid/CellPool.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vt {

namespace {

// Rows narrower than 16 columns or wider than 4096 go to the heap.
constexpr size_t kMinPooled = 256;
constexpr size_t kMaxPooled = 64u << 10;
constexpr size_t kBlockAlign = 64;
constexpr size_t kSlabBytes = 1u << 20;
// Empty slabs kept for the next rows (a closed session's scrollback for the next one); past this
// they are unmapped.
constexpr size_t kKeepIdle = 24u << 20;

// One mapping cut into equal pieces. A freed piece goes on the slab's free list (a pointer in its
// first bytes); pieces never touched yet are taken in order ("bumped").
struct Slab {
    char* base = nullptr;
    size_t bytes = 0;
    size_t piece = 0;
    size_t pieces = 0;
    size_t bumped = 0;
    size_t live = 0;
    void* free = nullptr;
    bool hasRoom() const { return free != nullptr || bumped < pieces; }
};

struct Pool {
    std::mutex mutex;
    std::map<uintptr_t, std::unique_ptr<Slab>> byAddress;
    std::unordered_map<size_t, std::vector<Slab*>> byPiece;
    size_t mapped = 0;
    size_t idle = 0;
};

Pool& pool()
{
    // Never destroyed: rows of terminals in static storage may be freed after it would be.
    static Pool* const p = new Pool;
    return *p;
}

size_t pieceSize(size_t bytes)
{
    return (bytes + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
}

bool pooled(size_t bytes)
{
    return bytes >= kMinPooled && bytes <= kMaxPooled;
}

Slab* newSlab(Pool& pool, size_t piece)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_t bytes = std::max(kSlabBytes, piece * 8);
    bytes = (bytes + page - 1) / page * page;
    // Populated at once: one call instead of a fault per page, which is most of what a new row costs.
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    auto slab = std::make_unique<Slab>();
    slab->base = static_cast<char*>(base);
    slab->bytes = bytes;
    slab->piece = piece;
    slab->pieces = bytes / piece;
    Slab* s = slab.get();
    pool.byAddress.emplace(reinterpret_cast<uintptr_t>(base), std::move(slab));
    pool.byPiece[piece].push_back(s);
    pool.mapped += bytes;
    return s;
}

void dropSlab(Pool& pool, Slab* s)
{
    auto& list = pool.byPiece[s->piece];
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == s) {
            list[i] = list.back();
            list.pop_back();
            break;
        }
    }
    pool.mapped -= s->bytes;
    pool.idle -= s->bytes;
    munmap(s->base, s->bytes);
    pool.byAddress.erase(reinterpret_cast<uintptr_t>(s->base));
}

} // namespace

void* allocateCells(size_t bytes)
{
    if (!pooled(bytes))
        return ::operator new(bytes);
    const size_t piece = pieceSize(bytes);
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    Slab* slab = nullptr;
    for (Slab* s : p.byPiece[piece]) {
        if (s->hasRoom()) {
            slab = s;
            break;
        }
    }
    if (!slab)
        slab = newSlab(p, piece);
    if (slab->live++ == 0 && slab->bumped > 0)
        p.idle -= slab->bytes; // an empty slab in use again
    void* out;
    if (slab->free) {
        out = slab->free;
        slab->free = *static_cast<void**>(out);
    } else {
        out = slab->base + slab->bumped++ * slab->piece;
    }
    return out;
}

void freeCells(void* ptr, size_t bytes) noexcept
{
    if (!pooled(bytes)) {
        ::operator delete(ptr);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.byAddress.upper_bound(reinterpret_cast<uintptr_t>(ptr));
    --it; // the slab whose base is the last one at or below ptr
    Slab* s = it->second.get();
    *static_cast<void**>(ptr) = s->free;
    s->free = ptr;
    if (--s->live == 0) {
        p.idle += s->bytes;
        if (p.idle > kKeepIdle)
            dropSlab(p, s);
    }
}

CellPoolStats cellPoolStats()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    return {p.mapped, p.idle};
}

} // namespace vt
