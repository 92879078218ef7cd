#include "platform/windows/blocks.h"

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace ozm::platform {
namespace {

// How many pages of [data, data + size) are in the working set, that is, in physical memory.
// A page the kernel is moving to another frame at that instant (compaction, on a busy machine)
// shows as out: the pages found out are looked at again a few times, and count as out only if
// they stay so. A page that was only committed stays out however often it is looked at.
std::size_t ResidentPages(const void* data, std::size_t size, std::size_t page) {
    const auto first = reinterpret_cast<std::uintptr_t>(data) / page;
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size - 1) / page;
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> info(last - first + 1);
    for (std::size_t i = 0; i < info.size(); ++i)
        info[i].VirtualAddress = reinterpret_cast<void*>((first + i) * page);
    for (int look = 0; look < 10 && !info.empty(); ++look) {
        if (look > 0) ::Sleep(1);
        if (!::QueryWorkingSetEx(::GetCurrentProcess(), info.data(),
                                 static_cast<DWORD>(info.size() * sizeof info[0])))
            return 0;
        std::vector<PSAPI_WORKING_SET_EX_INFORMATION> out;
        for (const auto& i : info)
            if (!i.VirtualAttributes.Valid) out.push_back(i);
        info = std::move(out);
    }
    return last - first + 1 - info.size();
}

std::size_t PagesSpanned(const void* data, std::size_t size, std::size_t page) {
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    return (at + size - 1) / page - at / page + 1;
}

TEST(ResidentPages, SeesPagesThatWereOnlyCommitted) {
    // The check below is worth something only if an untouched commit fails it.
    const std::size_t page = VirtualBlockSource().PageSize();
    void* lazy = ::VirtualAlloc(nullptr, 64 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(ResidentPages(lazy, 64 * page, page), 0u);
    static_cast<volatile char*>(lazy)[5 * page] = 0;
    EXPECT_EQ(ResidentPages(lazy, 64 * page, page), 1u);
    ::VirtualFree(lazy, 0, MEM_RELEASE);
}

// A piece as Take must leave it: committed read-write, every page in the working set, every
// byte zero.
void ExpectResidentZeroPiece(const Piece& piece, std::size_t page) {
    ASSERT_NE(piece.data, nullptr);
    EXPECT_EQ(ResidentPages(piece.data, piece.size, page), PagesSpanned(piece.data, piece.size, page));

    MEMORY_BASIC_INFORMATION mbi{};
    ASSERT_NE(::VirtualQuery(piece.data, &mbi, sizeof mbi), 0u);
    EXPECT_EQ(mbi.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_GE(mbi.RegionSize, piece.size);
    EXPECT_EQ(mbi.Protect, static_cast<DWORD>(PAGE_READWRITE));

    const auto* bytes = static_cast<const unsigned char*>(piece.data);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < piece.size; ++i) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u);
}

// Each piece of a block as Take must leave it, and the pieces together exactly its size.
void ExpectResidentZeroPieces(const VirtualBlockSource& source, const Block& block, std::size_t size) {
    ASSERT_TRUE(block);
    EXPECT_EQ(block.Size(), size);
    const auto pieces = source.Pieces(block);
    ASSERT_FALSE(pieces.empty());
    std::size_t sum = 0;
    for (const Piece& piece : pieces) {
        ExpectResidentZeroPiece(piece, source.PageSize());
        sum += piece.size;
    }
    EXPECT_EQ(sum, size);
}

TEST(VirtualBlockSource, GivesExactZeroBlocksWithEveryPageResident) {
    const auto made = MakeBlockSource();
    const auto* source = dynamic_cast<VirtualBlockSource*>(made.get());
    ASSERT_NE(source, nullptr);
    const std::size_t page = source->PageSize();
    // One byte, the block sizes of amounts 1 and 1000, and sizes either side of page edges.
    for (std::size_t size : {std::size_t{1}, std::size_t{1213}, page - 1, page, page + 1, std::size_t{1212001},
                             std::size_t{64} * 1024 * 1024 + 1}) {
        SCOPED_TRACE(size);
        ExpectResidentZeroPieces(*source, made->Take(size), size);
    }
}

TEST(VirtualBlockSource, EveryWriterThreadBringsInAllOfItsSlice) {
    const std::size_t page = VirtualBlockSource().PageSize();
    const std::size_t slice = 16 * page;  // the least a thread is given
    struct Case {
        unsigned threads;
        std::size_t size;
    };
    // Even and uneven splits, a last page that is only partly used, and fewer slices than threads.
    for (const Case c : {Case{2, 2 * slice}, Case{3, 7 * slice + 1}, Case{4, 4 * slice - 1},
                         Case{8, 8 * slice + 5 * page + 3}, Case{8, 3 * slice}, Case{5, slice + page}}) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.size << " bytes");
        VirtualBlockSource source({c.threads, slice});
        ExpectResidentZeroPieces(source, source.Take(c.size), c.size);
    }
}

// One writer per processor up to eight, where Wine's page faults stop scaling.
TEST(VirtualBlockSource, WritersPerProcessorUpToTheKnee) {
    const struct {
        unsigned processors, writers;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}, {8, 8}, {9, 8}, {15, 8}, {64, 8}};
    for (const auto& c : cases) EXPECT_EQ(WriterThreadsFor(c.processors), c.writers) << c.processors;
}

// Given back when released or when it goes, once; moved, it is the new holder's to give back.
TEST(VirtualBlockSource, ABlockGivesItsAddressRangeBackOnce) {
    VirtualBlockSource source, other;
    for (const bool released : {true, false}) {
        std::vector<Piece> pieces;
        {
            Block block = source.Take(8 * 1024 * 1024);
            ASSERT_TRUE(block);
            pieces = source.Pieces(block);
            ASSERT_EQ(pieces.size(), 1u);
            EXPECT_TRUE(other.Pieces(block).empty()) << "another source's block";
            Block moved = std::move(block);
            EXPECT_FALSE(block);
            EXPECT_EQ(block.Size(), 0u);
            block.Release();  // an empty one gives nothing back
            EXPECT_EQ(source.Pieces(moved).size(), 1u);
            if (released) {
                moved.Release();
                EXPECT_TRUE(source.Pieces(moved).empty());
                moved.Release();
            }
        }
        MEMORY_BASIC_INFORMATION mbi{};
        ASSERT_NE(::VirtualQuery(pieces[0].data, &mbi, sizeof mbi), 0u);
        EXPECT_EQ(mbi.State, static_cast<DWORD>(MEM_FREE)) << (released ? "released" : "gone");
    }
}

// Wine hands out the top of a large-address-aware process's space from a reservation of its
// own and gives a released piece back to it: released means no longer committed.
void ExpectReleased(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        MEMORY_BASIC_INFORMATION mbi{};
        ASSERT_NE(::VirtualQuery(piece.data, &mbi, sizeof mbi), 0u);
        EXPECT_NE(mbi.State, static_cast<DWORD>(MEM_COMMIT)) << piece.data;
    }
}

TEST(VirtualBlockSource, TakesABlockInPiecesAndReleasesThemTogether) {
    const std::size_t page = VirtualBlockSource().PageSize();
    VirtualBlockSource source({2, 16 * page, 1024 * 1024});
    const std::size_t size = 5 * 1024 * 1024 + 3;
    Block block = source.Take(size);
    ASSERT_TRUE(block);
    EXPECT_EQ(source.Pieces(block).size(), 6u);
    ExpectResidentZeroPieces(source, block, size);
    const auto pieces = source.Pieces(block);
    block.Release();
    ExpectReleased(pieces);
    EXPECT_TRUE(source.Pieces(block).empty());
}

// The largest amount's block is more than any one free stretch of a 32-bit address space.
// The machine's free physical memory now, in bytes.
std::uint64_t FreeMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

// Needs the block's 2 GB free and some to spare, through to its end: other work on the machine
// may take the spare while the block is written, and then pages of it go out again. A shortfall
// where the machine was short of memory is a skip; one where it was not is a failure.
TEST(VirtualBlockSource, GrantsTheLargestBlockWhereTheMachineHasTheMemory) {
    constexpr std::uint64_t kNeeded = std::uint64_t{5} << 29, kSpare = std::uint64_t{1} << 28;
    const std::uint64_t before = FreeMemory();
    if (before < kNeeded) GTEST_SKIP() << "needs 2.5 GB of free memory, the machine has " << (before >> 20) << " MB";
    VirtualBlockSource source;
    const std::size_t size = 2147483413;
    ASSERT_GT(size, LargestFreeStretch().size);
    Block block = source.Take(size);
    std::uint64_t least = FreeMemory();
    std::size_t resident = 0, spanned = 0;
    const auto pieces = source.Pieces(block);
    for (const Piece& piece : pieces) {
        resident += ResidentPages(piece.data, piece.size, source.PageSize());
        spanned += PagesSpanned(piece.data, piece.size, source.PageSize());
    }
    least = std::min(least, FreeMemory());
    if ((!block || resident < spanned) && least < kSpare)
        GTEST_SKIP() << "other work took the machine's memory while the block was written: " << (least >> 20)
                     << " MB left free, " << resident << " of " << spanned << " pages resident";
    ExpectResidentZeroPieces(source, block, size);
    block.Release();
    ExpectReleased(pieces);
}

TEST(VirtualBlockSource, RefusesWhatCannotBeHad) {
    VirtualBlockSource source;
    const Piece before = LargestFreeStretch();
    // More than the address space has free, whatever the pieces, and nothing at all.
    for (std::size_t size : {std::size_t{0xFFFFF000u}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(source.Take(size));
    }
    // A refusal leaves nothing behind: every piece taken on the way is free again.
    EXPECT_EQ(LargestFreeStretch().size, before.size);
    EXPECT_TRUE(source.Take(1212001));
}

}  // namespace
}  // namespace ozm::platform
