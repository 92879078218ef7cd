#include "blocks.h"

#include <windows.h>

namespace ozm::platform {

VirtualBlockSource::VirtualBlockSource() {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    pageSize_ = info.dwPageSize;
}

std::optional<Block> VirtualBlockSource::Take(std::size_t size) {
    if (size == 0) return std::nullopt;
    void* data = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!data) return std::nullopt;
    // A fresh commit reads as zeros but is only demand-zero: the pages come in when first
    // written. One zero per page brings each of them in; volatile, as nothing ever reads the
    // block and no optimiser may drop the stores for that.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t at = 0; at < size; at += pageSize_) bytes[at] = 0;
    bytes[size - 1] = 0;
    return Block{data, size};
}

void VirtualBlockSource::Release(Block block) {
    if (block.data) ::VirtualFree(block.data, 0, MEM_RELEASE);
}

}  // namespace ozm::platform
