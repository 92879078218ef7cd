#include "blocks.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "guard.h"
#include "kernel_files.h"
#include "populate.h"

extern char** environ;

namespace ozm::platform {
namespace {

using Clock = std::chrono::steady_clock;

void CloseQuietly(int& fd) {
    if (fd >= 0) ::close(fd);  // close is not retried on EINTR: Linux frees the fd regardless
    fd = -1;
}

// True once the process is reaped, or is no child of ours to reap.
bool ReapNow(pid_t pid) {
    pid_t r;
    do r = ::waitpid(pid, nullptr, WNOHANG);
    while (r < 0 && errno == EINTR);
    return r != 0;
}

// The state letter of /proc/PID/stat: 'S', 'R', 'D', 'T' (stopped), 't' (stopped by a
// debugger), 'Z' (dead); '?' where it cannot be read (no descriptor left to read it with),
// 0 where there is no such process.
char StateOf(pid_t pid) {
    const auto stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return ::kill(pid, 0) == 0 ? '?' : 0;
    // "pid (name) S ...": the name may hold anything, the state follows its last ')'.
    const std::size_t at = stat->rfind(')');
    return at == std::string::npos || at + 2 >= stat->size() ? 0 : (*stat)[at + 2];
}

bool Stopped(char state) { return state == 'T' || state == 't'; }

// A worker that is stopped or already dead will never answer. One whose state cannot be read
// is given its chance: its deadline still holds.
bool Usable(pid_t pid) {
    const char state = StateOf(pid);
    return state != 0 && !Stopped(state) && state != 'Z' && state != 'X';
}

// Until fd has something to read or its writers are gone; false once the deadline passes.
bool WaitReadable(int fd, Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, INT_MAX)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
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

// A worker standing by keeps two descriptors for as long as the program runs. Under a tight
// limit the toolkit's own later needs come first: the clean-out then starts its worker when
// it is asked for, and gives the descriptors back with the block.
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
    if (standby_.pid >= 0) {
        CloseQuietly(standby_.hold);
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
    if (ready_ && standby_.pid < 0 && !options_.worker.empty() && FreeDescriptors() >= kSpareForStandby)
        standby_ = Start();
}

std::optional<Block> MappedBlockSource::Take(std::size_t size) {
    if (size == 0) return std::nullopt;
    return size <= pageSize_ ? TakeHere(size) : TakeInWorker(size);
}

void MappedBlockSource::Release(Block block) {
    if (block.size <= pageSize_) {
        ::munmap(block.data, block.size);
        return;
    }
    // The worker exits on the end of its hold, and its block is free once it has; the next
    // one starts meanwhile.
    auto* held = static_cast<Worker*>(block.data);
    Worker w = *held;
    delete held;
    CloseQuietly(w.hold);
    StandBy();
    WaitForEnd(w, WorkerDeadline(block.size, options_.deadlineFloor));
    ReapTheKilled();
}

// A page or less puts nobody at risk: no worker for it, but the guard still looks.
std::optional<Block> MappedBlockSource::TakeHere(std::size_t size) {
    const auto reader = RoomReader::ForThisProcess();
    const auto figures = reader ? reader->Read() : std::nullopt;
    if (!figures || size > LargestSafeBlock(*figures)) return std::nullopt;
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return std::nullopt;
    PopulateOptions populate;
    populate.kernelPopulate = options_.kernelPopulate;
    // One slice at most: the look above is the one before it.
    if (!PopulateGuarded(data, size, [&] { return figures; }, populate) ||
        (options_.verify && !ResidentAndZero(data, size))) {
        ::munmap(data, size);
        return std::nullopt;
    }
    return Block{data, size};
}

MappedBlockSource::Worker MappedBlockSource::Start() const {
    std::vector<std::string> args{options_.worker, "--parent", std::to_string(::getpid())};
    if (options_.verify) args.push_back("--verify");
    if (!options_.kernelPopulate) args.push_back("--touch");
    if (options_.threads > 0) args.insert(args.end(), {"--threads", std::to_string(options_.threads)});
    if (options_.pauseMs > 0) args.insert(args.end(), {"--pause-ms", std::to_string(options_.pauseMs)});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // A socket to hold by, so that the size goes to a worker that died with no SIGPIPE here.
    int hold[2], reply[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, hold) != 0) return {};
    if (::pipe2(reply, O_CLOEXEC) != 0) {
        CloseQuietly(hold[0]);
        CloseQuietly(hold[1]);
        return {};
    }
    // The worker reads the hold as its stdin and answers on its stdout; it starts with no
    // signal blocked or ignored, whatever this thread has.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, hold[0], 0);
    posix_spawn_file_actions_adddup2(&files, reply[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    CloseQuietly(hold[0]);
    CloseQuietly(reply[1]);
    if (spawned != 0) {
        CloseQuietly(hold[1]);
        CloseQuietly(reply[0]);
        return {};
    }
    return {pid, hold[1], reply[0]};
}

std::optional<Block> MappedBlockSource::TakeInWorker(std::size_t size) {
    ReapTheKilled();
    // The one standing by, unless it has been stopped or has died meanwhile (the out-of-memory
    // killer's first choice even then): a new one in its place.
    Worker w = std::exchange(standby_, Worker{});
    if (w.pid >= 0 && !Usable(w.pid)) Kill(w);
    if (w.pid < 0 && !options_.worker.empty()) w = Start();
    if (w.pid < 0) return std::nullopt;

    // One byte: '+' once the block is written. Anything else, the end of the pipe because the
    // worker died, or no answer by the deadline is a refusal, and the worker is not waited for.
    const std::string line = std::to_string(size) + "\n";
    char answer = 0;
    ssize_t n = ::send(w.hold, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(line.size())) {
        n = -1;
        const auto until = Clock::now() + WorkerDeadline(size, options_.deadlineFloor);
        while (n < 0 && WaitReadable(w.reply, until)) {
            n = ::read(w.reply, &answer, 1);
            if (n < 0 && errno != EINTR && errno != EAGAIN) break;
        }
    }
    if (n != 1 || answer != '+') {
        Kill(w);
        StandBy();
        return std::nullopt;
    }
    return Block{new Worker{w}, size};
}

void MappedBlockSource::WaitForEnd(Worker& w, std::chrono::milliseconds deadline) {
    // A stopped one would not go before its deadline: it goes now, and its end is waited for
    // as any other's.
    if (Stopped(StateOf(w.pid))) ::kill(w.pid, SIGKILL);
    const auto until = Clock::now() + deadline;
    // Its answer pipe ends as it exits, after its memory has gone back to the system.
    char buf[64];
    while (WaitReadable(w.reply, until)) {
        const ssize_t n = ::read(w.reply, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
    }
    while (!ReapNow(w.pid)) {
        if (Clock::now() >= until) return Kill(w);
        ::usleep(200);
    }
    CloseQuietly(w.reply);
    w.pid = -1;
}

void MappedBlockSource::Kill(Worker& w) {
    ::kill(w.pid, SIGKILL);
    CloseQuietly(w.hold);
    CloseQuietly(w.reply);
    if (!ReapNow(w.pid)) killed_.push_back(w.pid);
    w.pid = -1;
}

void MappedBlockSource::ReapTheKilled() {
    killed_.erase(std::remove_if(killed_.begin(), killed_.end(), ReapNow), killed_.end());
}

}  // namespace ozm::platform
