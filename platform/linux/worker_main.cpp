// ozmirel-worker [SIZE] [--verify] [--touch] [--threads N] [--pause-ms N]
// Takes and writes one block of SIZE bytes for the program's clean-out, answers on stdout
// with '+' (written) or '-' (refused), holds the block until stdin ends, then exits. Without
// SIZE it first gets ready and waits for the size as a line on stdin, so that the program can
// keep one worker standing by and a clean-out does not wait for a process to start; the end of
// stdin before that line ends it quietly.
// It marks itself as the out-of-memory killer's first choice: it holds no one's data.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "kernel_files.h"
#include "kernel_text.h"
#include "populate.h"

using namespace ozm::platform;

namespace {

int Answer(char c) {
    ssize_t n;
    do n = ::write(1, &c, 1);
    while (n < 0 && errno == EINTR);
    return n == 1 ? 0 : 1;
}

int Refuse() {
    Answer('-');
    return 1;
}

void WaitForTheEndOfInput() {
    char buf[64];
    for (;;) {
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EINTR)) return;
    }
}

std::optional<std::uint64_t> Number(const char* s) { return text::Decimal(s ? s : ""); }

// The size line of a standing-by worker: digits and '\n', read a byte at a time so that
// nothing after it is taken from the pipe. Nothing at the end of input.
std::optional<std::uint64_t> SizeLine() {
    std::string line;
    for (;;) {
        char c;
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1 || c == '\n' || line.size() > 20) break;
        line += c;
    }
    return line.empty() ? std::nullopt : text::Decimal(line);
}

}  // namespace

int main(int argc, char** argv) {
    const bool standing = argc < 2 || std::string_view(argv[1]).substr(0, 2) == "--";
    std::optional<std::uint64_t> size = standing ? std::nullopt : Number(argv[1]);
    PopulateOptions populate;
    populate.threads = PopulateThreads();
    bool verify = false;
    for (int i = standing ? 1 : 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--verify") {
            verify = true;
        } else if (a == "--touch") {
            populate.kernelPopulate = false;
        } else if ((a == "--threads" || a == "--pause-ms") && i + 1 < argc) {
            const auto v = Number(argv[++i]);
            if (!v || *v > 1000000) return Refuse();
            (a == "--threads" ? populate.threads : populate.pauseMs) = static_cast<unsigned>(*v);
        } else {
            return Refuse();
        }
    }

    // Marked before the first page is claimed: the kernel may have to choose while we write.
    WriteWholeFile("/proc/self/oom_score_adj", "1000");
    const auto room = RoomReader::ForThisProcess();
    PopulateCrew crew(populate.threads);
    if (standing) {
        if (!(size = SizeLine())) return 0;  // the program went without a clean-out
    }
    if (!size || *size == 0 || *size > SIZE_MAX) return Refuse();
    if (!room) return Refuse();
    const FiguresReader figures = [&] { return room->Read(); };

    const std::size_t bytes = static_cast<std::size_t>(*size);
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return Refuse();
    ::madvise(data, bytes, MADV_HUGEPAGE);  // fewer faults and page tables; fine if refused
    if (!crew.Populate(data, bytes, figures, populate)) return Refuse();
    if (verify && !ResidentAndZero(data, bytes)) return Refuse();
    if (Answer('+') != 0) return 1;
    WaitForTheEndOfInput();
    return 0;  // the block goes with the process
}
