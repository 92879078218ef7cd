#include "blocks.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>

namespace ozm::platform {
namespace {

// A fresh commit reads as zeros but is only demand-zero: the pages come in when first
// written. One zero per page brings each of them in; volatile, as nothing ever reads the
// block and no optimiser may drop the stores for that.
void WritePages(volatile unsigned char* bytes, std::size_t first, std::size_t end, std::size_t page) {
    for (std::size_t p = first; p < end; ++p) bytes[p * page] = 0;
}

// A block never needs more pieces than a 32-bit address space has free stretches of any use.
constexpr std::size_t kMaxPieces = 64;

// How many of the n pages the table names are out of the working set. A page the kernel is
// moving to another frame (compaction does so on a busy machine) is out of it for that instant:
// one found out is looked at again a few times, and counts as out only if it stays so. A page
// that was never brought in stays out.
std::size_t PagesOutOfWorkingSet(PSAPI_WORKING_SET_EX_INFORMATION* table, std::size_t n) {
    constexpr int kLooks = 10;
    for (int look = 0;; ++look) {
        if (!::QueryWorkingSetEx(::GetCurrentProcess(), table, static_cast<DWORD>(n * sizeof table[0]))) return n;
        std::size_t out = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (!table[i].VirtualAttributes.Valid) table[out++].VirtualAddress = table[i].VirtualAddress;
        if (out == 0 || look + 1 == kLooks) return out;
        n = out;
        ::Sleep(1);
    }
}

}  // namespace

unsigned WriterThreadsFor(unsigned processors) { return std::clamp(processors, 1u, 8u); }

Piece LargestFreeStretch() {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    const auto granularity = static_cast<std::uintptr_t>(info.dwAllocationGranularity);
    const auto last = reinterpret_cast<std::uintptr_t>(info.lpMaximumApplicationAddress);
    Piece best;
    MEMORY_BASIC_INFORMATION mbi;
    for (auto at = reinterpret_cast<std::uintptr_t>(info.lpMinimumApplicationAddress);
         at < last && ::VirtualQuery(reinterpret_cast<void*>(at), &mbi, sizeof mbi) == sizeof mbi;) {
        const auto base = reinterpret_cast<std::uintptr_t>(mbi.BaseAddress);
        const std::uintptr_t end = base + mbi.RegionSize;
        if (end <= base) break;  // the top of the address space
        if (mbi.State == MEM_FREE) {
            const std::uintptr_t start = (base + granularity - 1) / granularity * granularity;
            if (end > start && end - start > best.size) best = {reinterpret_cast<void*>(start), end - start};
        }
        at = end;
    }
    return best;
}

bool ResidentAndZero(const Piece& piece) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    const auto first = reinterpret_cast<std::uintptr_t>(piece.data) / page;
    const auto last = (reinterpret_cast<std::uintptr_t>(piece.data) + piece.size - 1) / page;
    // A few thousand pages a call: the query's table for 2 GB at once would be 4 MB itself.
    PSAPI_WORKING_SET_EX_INFORMATION table[4096];
    for (std::uintptr_t p = first; p <= last;) {
        const std::size_t n = std::min<std::uintptr_t>(last - p + 1, 4096);
        for (std::size_t i = 0; i < n; ++i) table[i].VirtualAddress = reinterpret_cast<void*>((p + i) * page);
        if (PagesOutOfWorkingSet(table, n) != 0) return false;
        p += n;
    }
    const auto* bytes = static_cast<const unsigned char*>(piece.data);
    return std::all_of(bytes, bytes + piece.size, [](unsigned char b) { return b == 0; });
}

VirtualBlockSource::VirtualBlockSource(Options options) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    pageSize_ = info.dwPageSize;
    granularity_ = info.dwAllocationGranularity;
    threads_ = options.threads ? options.threads : WriterThreadsFor(info.dwNumberOfProcessors);
    minSlicePages_ = std::max<std::size_t>(1, options.minSliceBytes / pageSize_);
    maxPieceBytes_ = options.maxPieceBytes ? (options.maxPieceBytes + pageSize_ - 1) / pageSize_ * pageSize_ : 0;
    verify_ = options.verify;
}

VirtualBlockSource::~VirtualBlockSource() = default;

struct VirtualBlockSource::Held : Block::Lease {
    Held(const VirtualBlockSource& s, std::vector<Piece> p) : source(s), pieces(std::move(p)) {}
    ~Held() override { Free(pieces); }
    const VirtualBlockSource& source;
    std::vector<Piece> pieces;
};

Block VirtualBlockSource::Take(std::size_t size) {
    if (size == 0) return {};
    std::vector<Piece> pieces;
    for (std::size_t left = size; left > 0;) {
        std::size_t want = maxPieceBytes_ ? std::min(left, maxPieceBytes_) : left;
        void* data = pieces.size() < kMaxPieces
                         ? ::VirtualAlloc(nullptr, want, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)
                         : nullptr;
        if (!data && pieces.size() < kMaxPieces) {
            // Too large for any free stretch: the largest one takes what it can. Where the
            // largest would have held it all, the commit itself was refused.
            const Piece room = LargestFreeStretch();
            if (room.size > 0 && room.size < want) {
                want = room.size;
                data = ::VirtualAlloc(room.data, want, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
            }
        }
        if (!data) {
            Free(pieces);
            return {};
        }
        pieces.push_back({data, want});
        left -= want;
    }
    for (const Piece& piece : pieces) Write(piece);
    if (verify_ && !std::all_of(pieces.begin(), pieces.end(), ResidentAndZero)) {
        Free(pieces);
        return {};
    }
    return Block(std::make_unique<Held>(*this, std::move(pieces)), size);
}

void VirtualBlockSource::Write(const Piece& piece) const {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(piece.data);
    const std::size_t pages = (piece.size - 1) / pageSize_ + 1;  // the commit starts on a page
    const std::size_t writers = std::clamp<std::size_t>(pages / minSlicePages_, 1, threads_);

    // Writer i takes pages [pages * i / writers, pages * (i + 1) / writers); this thread takes
    // the first slice, and any slice whose thread could not be started.
    auto sliceStart = [&](std::size_t i) { return pages * i / writers; };
    std::vector<std::thread> started;
    for (std::size_t i = 1; i < writers; ++i) {
        try {
            started.emplace_back(WritePages, bytes, sliceStart(i), sliceStart(i + 1), pageSize_);
        } catch (const std::exception&) {  // no thread, or no room to keep it
            WritePages(bytes, sliceStart(i), sliceStart(i + 1), pageSize_);
        }
    }
    WritePages(bytes, 0, sliceStart(1), pageSize_);
    for (std::thread& t : started) t.join();
}

void VirtualBlockSource::Free(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) ::VirtualFree(piece.data, 0, MEM_RELEASE);
}

std::vector<Piece> VirtualBlockSource::Pieces(const Block& block) const {
    const auto* held = block.LeaseAs<Held>();
    return held && &held->source == this ? held->pieces : std::vector<Piece>{};
}

}  // namespace ozm::platform
