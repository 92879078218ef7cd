#include "worker.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "guard.h"
#include "kernel_files.h"
#include "kernel_text.h"
#include "populate.h"

namespace ozm::platform {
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

// What a worker standing by is sent: a size, the end of its input, or a line that is no size.
struct SizeLine {
    bool ended = false;
    std::optional<std::uint64_t> size;
};

// Digits and '\n', read a byte at a time so that nothing after them is taken from the pipe.
SizeLine ReadSizeLine() {
    std::string line;
    for (;;) {
        char c;
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return {line.empty(), std::nullopt};
        if (c == '\n') break;
        line += c;
        if (line.size() > 20) return {};  // longer than any 64-bit count
    }
    return {false, text::Decimal(line)};
}

// Only the worker's own three: whatever its program or the program's shell left open is not
// the worker's to hold.
void CloseInherited() {
    if (::close_range(3, ~0u, 0) == 0) return;
    const long most = ::sysconf(_SC_OPEN_MAX);  // a kernel before 5.9
    for (long fd = 3; fd < most && fd < 65536; ++fd) ::close(static_cast<int>(fd));
}

}  // namespace

int RunWorker(int argc, char** argv) {
    CloseInherited();
    const bool standing = argc < 2 || std::string_view(argv[1]).substr(0, 2) == "--";
    std::optional<std::uint64_t> size = standing ? std::nullopt : Number(argv[1]);
    PopulateOptions populate;
    populate.threads = PopulateThreads();
    bool verify = false;
    pid_t parent = ::getppid();
    for (int i = standing ? 1 : 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--verify") {
            verify = true;
        } else if (a == "--touch") {
            populate.kernelPopulate = false;
        } else if ((a == "--threads" || a == "--pause-ms" || a == "--parent") && i + 1 < argc) {
            const auto v = Number(argv[++i]);
            if (!v || *v > 1000000000) return Refuse();
            if (a == "--parent") parent = static_cast<pid_t>(*v);
            else (a == "--threads" ? populate.threads : populate.pauseMs) = static_cast<unsigned>(*v);
        } else {
            return Refuse();
        }
    }

    // Dies with its program, even while stopped: nobody would let its block go. Set before the
    // first page is claimed; a program that ended before this leaves another parent.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) return 1;
    // The kernel may have to choose while we write: we hold no one's data, so we must be its
    // first choice, or take nothing.
    const bool chosenFirst = WriteWholeFile("/proc/self/oom_score_adj", "1000");
    const auto room = RoomReader::ForThisProcess();
    PopulateCrew crew(populate.threads);
    if (standing) {
        const SizeLine line = ReadSizeLine();
        if (line.ended) return 0;  // the program went without a clean-out
        size = line.size;
    }
    if (!chosenFirst || !size || *size == 0 || *size > SIZE_MAX || !room) return Refuse();
    // A look that finds the program gone stops the writing before the next slice. So does one
    // that finds a group kill within reach: the kernel's first choice, killed, would take the
    // program along, and no group of the worker's own below the program's would stop that.
    const FiguresReader figures = [&]() -> std::optional<MachineFigures> {
        if (::getppid() != parent) return std::nullopt;
        auto f = room->Read();
        if (f && f->groupKill) return std::nullopt;
        return f;
    };

    const std::size_t bytes = static_cast<std::size_t>(*size);
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return Refuse();
    ::madvise(data, bytes, MADV_HUGEPAGE);  // fewer faults and page tables; fine if refused
    // A refused block goes back before the answer: at a group's limit even the answer needs
    // memory.
    if (!crew.Populate(data, bytes, figures, populate) || (verify && !ResidentAndZero(data, bytes))) {
        ::munmap(data, bytes);
        return Refuse();
    }
    if (Answer('+') != 0) return 1;
    WaitForTheEndOfInput();
    return 0;  // the block goes with the process
}

}  // namespace ozm::platform
