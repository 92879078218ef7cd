#include "blocks.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace ozm::platform {
namespace {

// A fresh commit reads as zeros but is only demand-zero: the pages come in when first
// written. One zero per page brings each of them in; volatile, as nothing ever reads the
// block and no optimiser may drop the stores for that.
void WritePages(volatile unsigned char* bytes, std::size_t first, std::size_t end, std::size_t page) {
    for (std::size_t p = first; p < end; ++p) bytes[p * page] = 0;
}

}  // namespace

unsigned WriterThreadsFor(unsigned processors) { return std::clamp(processors, 1u, 8u); }

VirtualBlockSource::VirtualBlockSource(Options options) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    pageSize_ = info.dwPageSize;
    threads_ = options.threads ? options.threads : WriterThreadsFor(info.dwNumberOfProcessors);
    minSlicePages_ = std::max<std::size_t>(1, options.minSliceBytes / pageSize_);
}

std::optional<Block> VirtualBlockSource::Take(std::size_t size) {
    if (size == 0) return std::nullopt;
    void* data = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!data) return std::nullopt;
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    const std::size_t pages = (size - 1) / pageSize_ + 1;  // the commit starts on a page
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
    return Block{data, size};
}

void VirtualBlockSource::Release(Block block) {
    if (block.data) ::VirtualFree(block.data, 0, MEM_RELEASE);
}

}  // namespace ozm::platform
