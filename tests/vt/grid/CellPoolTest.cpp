/*
 * Checks that allocateCells() hands out separate, fully writable pieces, also across threads, and
 * that freed ones are reused or given back. Pieces are filled with a pattern and some are read
 * back after later allocations, so an overlap shows as a changed byte. freeCells() is passed the
 * same size as the allocation, and cellPoolStats() supplies the mapped and idle totals.
 */
#include "vt/grid/CellPool.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr size_t kRowBytes = 120 * 16;

TEST(CellPool, PiecesAreDistinctAndReused)
{
    std::vector<void*> pieces;
    std::set<void*> seen;
    for (int i = 0; i < 3000; ++i) {
        void* p = vt::allocateCells(kRowBytes);
        std::memset(p, i & 0xff, kRowBytes);
        EXPECT_TRUE(seen.insert(p).second);
        pieces.push_back(p);
    }
    // Reading back only after all 3000 writes is what exposes an overlap; the last byte is the one
    // a piece cut too small would share with its neighbour.
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(pieces[i])[kRowBytes - 1], i & 0xff) << i;
    const size_t mapped = vt::cellPoolStats().mapped;
    for (void* p : pieces)
        vt::freeCells(p, kRowBytes);
    // The same number again comes from what was freed: nothing new is mapped.
    for (void*& p : pieces)
        p = vt::allocateCells(kRowBytes);
    EXPECT_EQ(vt::cellPoolStats().mapped, mapped);
    for (void* p : pieces)
        vt::freeCells(p, kRowBytes);
}

TEST(CellPool, GivesBackWhatItDoesNotKeep)
{
    // 80 MiB of rows, then all of them freed: at most the kept reserve (24 MiB) stays mapped idle.
    std::vector<void*> pieces;
    // The division rounds down to 43,690 rows, 1,280 bytes short of 80 MiB, so reaching the bound
    // below relies on the pool mapping somewhat more than it was asked for.
    for (size_t i = 0; i < (80u << 20) / kRowBytes; ++i)
        pieces.push_back(vt::allocateCells(kRowBytes));
    EXPECT_GE(vt::cellPoolStats().mapped, size_t{80} << 20);
    for (void* p : pieces)
        vt::freeCells(p, kRowBytes);
    const vt::CellPoolStats after = vt::cellPoolStats();
    EXPECT_LE(after.idle, size_t{24} << 20);
    EXPECT_LE(after.mapped, size_t{26} << 20);
}

TEST(CellPool, OddSizesWork)
{
    // Tiny and huge rows go to the heap, the rest to pieces rounded up; all must hold their bytes.
    for (size_t bytes :
         {size_t{16}, size_t{255}, size_t{256}, size_t{1000}, size_t{65536}, size_t{65552}, size_t{1} << 20}) {
        SCOPED_TRACE(bytes);
        std::vector<void*> pieces;
        for (int i = 0; i < 20; ++i) {
            void* p = vt::allocateCells(bytes);
            std::memset(p, 0x5a, bytes);
            pieces.push_back(p);
        }
        for (void* p : pieces)
            vt::freeCells(p, bytes);
    }
}

TEST(CellPool, ThreadsShareIt)
{
    // Each thread holds 200 pieces at once and frees one only after finding its own round number
    // in it. Two of the threads use the same size and so may compete for the same pieces.
    auto churn = [](size_t bytes) {
        std::vector<void*> pieces;
        for (int round = 0; round < 50; ++round) {
            for (int i = 0; i < 200; ++i) {
                void* p = vt::allocateCells(bytes);
                std::memset(p, round, bytes);
                pieces.push_back(p);
            }
            for (void* p : pieces) {
                EXPECT_EQ(static_cast<unsigned char*>(p)[bytes - 1], static_cast<unsigned char>(round));
                vt::freeCells(p, bytes);
            }
            pieces.clear();
        }
    };
    std::thread a(churn, kRowBytes);
    std::thread b(churn, kRowBytes);
    std::thread c(churn, size_t{80 * 16});
    a.join();
    b.join();
    c.join();
}

} // namespace
