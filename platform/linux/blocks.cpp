#include "blocks.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "guard.h"
#include "kernel_files.h"
#include "populate.h"

namespace ozm::platform {
namespace {

using Clock = std::chrono::steady_clock;

enum class Wait { Readable, Stopped, Late };

// Until fd has something to read or its writers are gone, looking at the process that writes
// it between slices of 10 ms: a stopped one would neither write nor go before the deadline.
Wait WaitReadable(int fd, ChildProcess& writer, Clock::time_point until) {
    constexpr long long kSliceMs = 10;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0) return Wait::Late;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, kSliceMs)));
        if (n > 0) return Wait::Readable;
        if (n < 0 && errno != EINTR) return Wait::Late;
        if (writer.Look() == ChildProcess::State::Stopped) return Wait::Stopped;
    }
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// How many more descriptors this process may open; 0 where that cannot be told.
long long FreeDescriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return 0;
    long long open = -1;  // the directory's own descriptor is listed too
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++open;
    ::closedir(dir);
    const long long most = limit.rlim_cur == RLIM_INFINITY ? LLONG_MAX : static_cast<long long>(limit.rlim_cur);
    return most - open;
}

// A worker standing by keeps three descriptors (its pidfd among them) for as long as the
// program runs. Under a tight limit the toolkit's own later needs come first: the clean-out
// then starts its worker when it is asked for, and gives the descriptors back with the block.
constexpr long long kSpareForStandby = 16;

}  // namespace

std::string FindWorker() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/'));
    for (const std::string& candidate : {dir + "/ozmirel-worker", dir + "/" OZM_WORKER_FROM_BINDIR "/ozmirel-worker"})
        if (Executable(candidate)) return candidate;
    return {};
}

std::chrono::milliseconds WorkerDeadline(std::size_t size, std::chrono::milliseconds floor) {
    constexpr std::size_t kGiB = std::size_t{1} << 30;
    return floor + std::chrono::milliseconds(size / (kGiB / 1000));
}

MappedBlockSource::MappedBlockSource(Options options)
    : options_(std::move(options)), pageSize_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {}

// The one standing by sees the end of its input and goes, having taken nothing; what was
// killed and has not died yet is given a moment more.
MappedBlockSource::~MappedBlockSource() {
    if (standby_.Started()) {
        standby_.hold.Close();
        WaitForEnd(standby_, std::chrono::milliseconds(1000));
    }
    for (int i = 0; i < 100 && !killed_.empty(); ++i) {
        ReapTheKilled();
        if (!killed_.empty()) ::usleep(10 * 1000);
    }
}

void MappedBlockSource::GetReady() {
    ready_ = true;
    StandBy();
}

void MappedBlockSource::StandBy() {
    if (ready_ && !standby_.Started() && !options_.worker.empty() && FreeDescriptors() >= kSpareForStandby)
        standby_ = Start();
}

struct MappedBlockSource::Mapped : Block::Lease {
    Mapped(const MappedBlockSource& s, void* d, std::size_t n) : source(s), data(d), size(n) {}
    ~Mapped() override { ::munmap(data, size); }
    const MappedBlockSource& source;
    void* data;
    std::size_t size;
};

struct MappedBlockSource::InWorker : Block::Lease {
    InWorker(MappedBlockSource& s, Worker w, std::size_t n) : source(s), worker(std::move(w)), size(n) {}
    ~InWorker() override { source.GiveBack(std::move(worker), size); }
    MappedBlockSource& source;
    Worker worker;
    std::size_t size;
};

Block MappedBlockSource::Take(std::size_t size) {
    if (size == 0) return {};
    return size <= pageSize_ ? TakeHere(size) : TakeInWorker(size);
}

void* MappedBlockSource::Data(const Block& block) const {
    const auto* mapped = block.LeaseAs<Mapped>();
    return mapped && &mapped->source == this ? mapped->data : nullptr;
}

void MappedBlockSource::GiveBack(Worker w, std::size_t size) {
    // The worker exits on the end of its hold, and its block is free once it has; the next
    // one starts meanwhile.
    w.hold.Close();
    StandBy();
    WaitForEnd(w, WorkerDeadline(size, options_.deadlineFloor));
    ReapTheKilled();
}

// A page or less puts nobody at risk: no worker for it, but the guard still looks.
Block MappedBlockSource::TakeHere(std::size_t size) {
    const auto reader = RoomReader::ForThisProcess();
    const auto figures = reader ? reader->Read() : std::nullopt;
    if (!figures || size > LargestSafeBlock(*figures)) return {};
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return {};
    auto lease = std::make_unique<Mapped>(*this, data, size);
    PopulateOptions populate;
    populate.kernelPopulate = options_.kernelPopulate;
    // One slice at most: the look above is the one before it.
    if (!PopulateGuarded(data, size, [&] { return figures; }, populate) ||
        (options_.verify && !ResidentAndZero(data, size)))
        return {};
    return Block(std::move(lease), size);
}

MappedBlockSource::Worker MappedBlockSource::Start() const {
    std::vector<std::string> args{options_.worker, "--parent", std::to_string(::getpid())};
    if (options_.verify) args.push_back("--verify");
    if (!options_.kernelPopulate) args.push_back("--touch");
    if (options_.threads > 0) args.insert(args.end(), {"--threads", std::to_string(options_.threads)});
    if (options_.pauseMs > 0) args.insert(args.end(), {"--pause-ms", std::to_string(options_.pauseMs)});

    // A socket to hold by, so that the size goes to a worker that died with no SIGPIPE here.
    // The worker reads the hold as its stdin and answers on its stdout.
    int hold[2], reply[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, hold) != 0) return {};
    Fd holdOurs(hold[1]), holdTheirs(hold[0]);
    if (::pipe2(reply, O_CLOEXEC) != 0) return {};
    Fd replyOurs(reply[0]), replyTheirs(reply[1]);
    auto process = ChildProcess::Start(args, holdTheirs.Get(), replyTheirs.Get(), options_.byHandle);
    if (!process) return {};
    return {std::move(*process), std::move(holdOurs), std::move(replyOurs)};
}

Block MappedBlockSource::TakeInWorker(std::size_t size) {
    ReapTheKilled();
    // The one standing by, unless it has been stopped or has died meanwhile (the out-of-memory
    // killer's first choice even then): a new one in its place.
    Worker w = std::exchange(standby_, Worker{});
    if (w.Started() && w.process.Look() != ChildProcess::State::Running) Kill(w);
    if (!w.Started() && !options_.worker.empty()) w = Start();
    if (!w.Started()) return {};

    // One byte: '+' once the block is written. Anything else, the end of the pipe because the
    // worker died, or no answer by the deadline is a refusal, and the worker is not waited for.
    const std::string line = std::to_string(size) + "\n";
    char answer = 0;
    ssize_t n = ::send(w.hold.Get(), line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(line.size())) {
        n = -1;
        const auto until = Clock::now() + WorkerDeadline(size, options_.deadlineFloor);
        while (n < 0 && WaitReadable(w.reply.Get(), w.process, until) == Wait::Readable) {
            n = ::read(w.reply.Get(), &answer, 1);
            if (n < 0 && errno != EINTR && errno != EAGAIN) break;
        }
    }
    if (n != 1 || answer != '+') {
        Kill(w);
        StandBy();
        return {};
    }
    return Block(std::make_unique<InWorker>(*this, std::move(w), size), size);
}

void MappedBlockSource::WaitForEnd(Worker& w, std::chrono::milliseconds deadline) {
    // A stopped one would not go before its deadline: it goes as soon as it is seen stopped,
    // now or while it gives its block back, and its end is waited for as any other's.
    if (w.process.Look() == ChildProcess::State::Stopped) w.process.Kill();
    const auto until = Clock::now() + deadline;
    // Its answer pipe ends as it exits, after its memory has gone back to the system.
    char buf[64];
    for (Wait seen; (seen = WaitReadable(w.reply.Get(), w.process, until)) != Wait::Late;) {
        if (seen == Wait::Stopped) {
            w.process.Kill();
            continue;
        }
        const ssize_t n = ::read(w.reply.Get(), buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
    }
    if (!w.process.ReapBy(until)) return Kill(w);
    w = Worker{};
}

void MappedBlockSource::Kill(Worker& w) {
    w.process.Kill();
    if (!w.process.Reap()) killed_.push_back(std::move(w.process));
    w = Worker{};
}

void MappedBlockSource::ReapTheKilled() {
    killed_.erase(std::remove_if(killed_.begin(), killed_.end(), [](ChildProcess& c) { return c.Reap(); }),
                  killed_.end());
}

}  // namespace ozm::platform
