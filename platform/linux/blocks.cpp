#include "blocks.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "populate.h"

extern char** environ;

namespace ozm::platform {
namespace {

// A block held by a worker: closing its end of the hold pipe tells it to go.
struct Held {
    pid_t pid;
    int hold;
};

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);  // close is not retried on EINTR: Linux frees the fd regardless
}

void Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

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

MappedBlockSource::MappedBlockSource(Options options)
    : options_(std::move(options)), pageSize_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    StandBy();
}

// The one standing by sees the end of its input and goes, having taken nothing.
MappedBlockSource::~MappedBlockSource() {
    if (standby_.pid < 0) return;
    CloseQuietly(standby_.hold);
    CloseQuietly(standby_.reply);
    Reap(standby_.pid);
}

void MappedBlockSource::StandBy() {
    if (standby_.pid < 0 && !options_.worker.empty()) standby_ = Start();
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
    // The worker exits on the end of its hold; its memory is free once it is reaped. The next
    // one starts meanwhile.
    auto* held = static_cast<Held*>(block.data);
    CloseQuietly(held->hold);
    StandBy();
    Reap(held->pid);
    delete held;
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
    std::vector<std::string> args{options_.worker};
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
    // The one standing by, unless it has gone meanwhile (the out-of-memory killer's first
    // choice even then): a new one in its place.
    Worker w = std::exchange(standby_, Worker{});
    if (w.pid >= 0 && ::waitpid(w.pid, nullptr, WNOHANG) != 0) {
        CloseQuietly(w.hold);
        CloseQuietly(w.reply);
        w = Worker{};
    }
    if (w.pid < 0 && !options_.worker.empty()) w = Start();
    if (w.pid < 0) return std::nullopt;

    // One byte: '+' once the block is written; anything else, or the end of the pipe
    // because the worker died, is a refusal.
    const std::string line = std::to_string(size) + "\n";
    char answer = 0;
    ssize_t n = ::send(w.hold, line.data(), line.size(), MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(line.size())) {
        do n = ::read(w.reply, &answer, 1);
        while (n < 0 && errno == EINTR);
    }
    CloseQuietly(w.reply);
    if (n != 1 || answer != '+') {
        CloseQuietly(w.hold);
        StandBy();
        Reap(w.pid);
        return std::nullopt;
    }
    return Block{new Held{w.pid, w.hold}, size};
}

}  // namespace ozm::platform
