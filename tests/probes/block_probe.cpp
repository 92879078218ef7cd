// Reads "SIZE" or "hold SIZE" lines; takes the block with the system's real block source behind
// MemBlock, as CleanMemory's first two steps do ("hold": keeps it until the next line), and
// writes "SIZE<TAB>+" (every page was resident and zero) or "SIZE<TAB>-", flushed.
#include "block_probe_source.h"
#include "core/cleanout.h"
#include "probe_io.h"

using namespace ozm;

int main() {
    const auto source = probe::CheckingBlockSource();
    MemBlock block(*source);
    return probe::RunLines(
        [&](const std::string& line) {
            const auto f = probe::Fields(line);
            const bool hold = f.size() == 2 && f[0] == "hold";
            const auto size = f.size() == 1 || hold ? probe::Integer(f.back(), 1, 2147483413) : std::nullopt;
            if (!size) {
                block.Clear();
                return line + "\tbad";
            }
            const bool granted = block.Replace(static_cast<std::size_t>(*size));
            if (!hold) block.Replace(1);
            return std::to_string(*size) + '\t' + (granted ? '+' : '-');
        },
        true);
}
