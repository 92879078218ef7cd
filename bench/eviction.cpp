// What a clean-out pushes out of memory when memory is short. Run as root, by hand:
//   eviction [--group-mib 3072] [--cache-mib 2048] [--program-mib 512] [--block-mib 1536]
//            [--rounds 3] [--file /var/tmp/ozm-eviction.data]
// It makes a memory cgroup of its own with that limit (v1 where the memory controller is
// mounted as v1, else v2), moves itself in, starts a resident program (a child holding that
// much written anonymous memory) and writes a file of that size, whose clean page cache is
// then charged to the group. Each round then measures, before and after:
//   - a clean-out of the block through the real block source (taken and released);
//   - where the block source refused it, the same block taken unguarded (mmap and
//     MADV_POPULATE_WRITE), to show what writing it would have pushed out;
//   - posix_fadvise(POSIX_FADV_DONTNEED) on the file, the floor,
// the file's pages in memory (mincore), the program's pages in memory (mincore, in the child)
// and the group's memory.stat, re-reading the file between the cases. The group, the child
// and the file are removed at the end, also after a failure or Ctrl-C.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/blocks.h"

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr int kMadvPopulateWrite = 23;

struct Settings {
    std::uint64_t groupMiB = 3072, cacheMiB = 2048, programMiB = 512, blockMiB = 1536;
    int rounds = 3;
    std::string file = "/var/tmp/ozm-eviction.data";
};

bool ParseArgs(int argc, char** argv, Settings& s) {
    std::map<std::string, std::function<void(const char*)>> options = {
        {"--group-mib", [&](const char* v) { s.groupMiB = std::strtoull(v, nullptr, 10); }},
        {"--cache-mib", [&](const char* v) { s.cacheMiB = std::strtoull(v, nullptr, 10); }},
        {"--program-mib", [&](const char* v) { s.programMiB = std::strtoull(v, nullptr, 10); }},
        {"--block-mib", [&](const char* v) { s.blockMiB = std::strtoull(v, nullptr, 10); }},
        {"--rounds", [&](const char* v) { s.rounds = std::atoi(v); }},
        {"--file", [&](const char* v) { s.file = v; }},
    };
    for (int i = 1; i < argc; ++i) {
        const auto it = options.find(argv[i]);
        if (it == options.end() || i + 1 >= argc) {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", argv[i]);
            return false;
        }
        it->second(argv[++i]);
    }
    return s.groupMiB && s.cacheMiB && s.blockMiB && s.rounds > 0;
}

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

bool IsDir(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Pages of [data, data + size) in memory.
std::uint64_t ResidentPages(void* data, std::size_t size) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> vec((size + page - 1) / page);
    if (::mincore(data, size, vec.data()) != 0) return 0;
    std::uint64_t n = 0;
    for (unsigned char v : vec) n += v & 1;
    return n;
}

// A memory cgroup of our own, left (and removed) when this goes.
class Group {
public:
    bool Make(std::uint64_t limit) {
        const std::string pid = std::to_string(::getpid());
        if (IsDir("/sys/fs/cgroup/memory") && ::access("/sys/fs/cgroup/memory/memory.stat", F_OK) == 0) {
            parent_ = "/sys/fs/cgroup/memory";
            v2_ = false;
        } else {
            for (const char* root : {"/sys/fs/cgroup/unified", "/sys/fs/cgroup"}) {
                const auto controllers = ReadText(std::string(root) + "/cgroup.controllers");
                if (controllers && controllers->find("memory") != std::string::npos) {
                    parent_ = root;
                    v2_ = true;
                    WriteText(parent_ + "/cgroup.subtree_control", "+memory");
                    break;
                }
            }
        }
        if (parent_.empty()) return Fail("no memory cgroup controller is mounted");
        dir_ = parent_ + "/ozm-eviction-" + pid;
        if (::mkdir(dir_.c_str(), 0755) != 0) return Fail("cannot make " + dir_);
        made_ = true;
        if (!WriteText(dir_ + (v2_ ? "/memory.max" : "/memory.limit_in_bytes"), std::to_string(limit)))
            return Fail("cannot set the limit of " + dir_);
        if (!WriteText(dir_ + "/cgroup.procs", pid)) return Fail("cannot move into " + dir_);
        joined_ = true;
        std::printf("cgroup %s (%s), limit %llu MiB\n", dir_.c_str(), v2_ ? "v2" : "v1",
                    static_cast<unsigned long long>(limit / kMiB));
        return true;
    }

    ~Group() {
        if (joined_) WriteText(parent_ + "/cgroup.procs", std::to_string(::getpid()));
        // The group goes once its last page is uncharged; a moment may pass after the child ends.
        for (int i = 0; made_ && i < 50 && ::rmdir(dir_.c_str()) != 0; ++i) ::usleep(100000);
        if (made_ && IsDir(dir_)) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
    }

    // file cache and anonymous memory charged to the group, and all of it, in MiB.
    std::string Stat() const {
        std::map<std::string, std::uint64_t> stat;
        std::istringstream in(ReadText(dir_ + "/memory.stat").value_or(""));
        std::string key;
        std::uint64_t value;
        while (in >> key >> value) stat[key] = value;
        const auto usage = ReadText(dir_ + (v2_ ? "/memory.current" : "/memory.usage_in_bytes"));
        const std::uint64_t file = v2_ ? stat["file"] : stat["total_cache"];
        const std::uint64_t anon = v2_ ? stat["anon"] : stat["total_rss"];
        char text[128];
        std::snprintf(text, sizeof text, "cache %5llu  anon %5llu  usage %5llu",
                      static_cast<unsigned long long>(file / kMiB), static_cast<unsigned long long>(anon / kMiB),
                      static_cast<unsigned long long>(std::strtoull(usage.value_or("0").c_str(), nullptr, 10) / kMiB));
        return text;
    }

private:
    bool Fail(const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", why.c_str(), std::strerror(errno));
        return false;
    }

    std::string parent_, dir_;
    bool v2_ = false, made_ = false, joined_ = false;
};

// A child holding a block of written anonymous memory; asked, it says how much of it is in memory.
class ResidentProgram {
public:
    bool Start(std::uint64_t bytes) {
        int ask[2], tell[2];
        if (::pipe(ask) != 0 || ::pipe(tell) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(tell[0]);
            Serve(bytes, ask[0], tell[1]);
            ::_exit(0);
        }
        ::close(ask[0]);
        ::close(tell[1]);
        ask_ = ask[1];
        tell_ = tell[0];
        return Resident().has_value();  // the first answer comes once the block is written
    }

    std::optional<std::uint64_t> Resident() {
        std::uint64_t pages = 0;
        if (::write(ask_, "m", 1) != 1 || ::read(tell_, &pages, sizeof pages) != sizeof pages) return std::nullopt;
        return pages;
    }

    ~ResidentProgram() {
        if (pid_ <= 0) return;
        ::close(ask_);  // the child's read ends, and so does the child
        ::close(tell_);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    static void Serve(std::uint64_t bytes, int ask, int tell) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        // Every page different, so that nothing can share or compress them away.
        auto* words = static_cast<std::uint64_t*>(p);
        for (std::uint64_t i = 0; i < bytes / sizeof *words; ++i) words[i] = i * 0x9E3779B97F4A7C15ull + 1;
        char c;
        while (::read(ask, &c, 1) == 1) {
            const std::uint64_t pages = ResidentPages(p, bytes);
            if (::write(tell, &pages, sizeof pages) != sizeof pages) return;
        }
    }

    pid_t pid_ = -1;
    int ask_ = -1, tell_ = -1;
};

// The file whose clean page cache is to be pushed out; removed when this goes.
class CachedFile {
public:
    bool Make(const std::string& path, std::uint64_t bytes) {
        path_ = path;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ < 0) return false;
        made_ = true;
        size_ = bytes;
        std::vector<char> chunk(kMiB, 'x');
        for (std::uint64_t at = 0; at < bytes; at += chunk.size())
            if (::write(fd_, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) return false;
        if (::fdatasync(fd_) != 0) return false;  // written back: clean cache from here on
        map_ = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd_, 0);
        return map_ != MAP_FAILED;
    }

    // Reads the whole file, so that all of it is cached again.
    bool Reread() {
        std::vector<char> chunk(kMiB);
        for (std::uint64_t at = 0; at < size_; at += chunk.size())
            if (::pread(fd_, chunk.data(), chunk.size(), static_cast<off_t>(at)) <= 0) return false;
        return true;
    }

    std::uint64_t ResidentPages() const { return ::ResidentPages(map_, size_); }
    int Fd() const { return fd_; }

    ~CachedFile() {
        if (map_ && map_ != MAP_FAILED) ::munmap(map_, size_);
        if (fd_ >= 0) ::close(fd_);
        if (made_) ::unlink(path_.c_str());
    }

private:
    std::string path_;
    int fd_ = -1;
    bool made_ = false;
    std::uint64_t size_ = 0;
    void* map_ = nullptr;
};

struct Scene {
    Group& group;
    ResidentProgram& program;
    CachedFile& file;
    std::uint64_t filePages, programPages;

    std::string Now() {
        char text[256];
        std::snprintf(text, sizeof text, "file %5.1f%%  program %5.1f%%  %s",
                      100.0 * file.ResidentPages() / filePages,
                      100.0 * program.Resident().value_or(0) / programPages, group.Stat().c_str());
        return text;
    }

    // One case: the state before, the action and its time, the state after.
    void Case(const char* name, const std::function<std::string()>& act) {
        const std::string before = Now();
        const auto start = std::chrono::steady_clock::now();
        const std::string result = act();
        const double ms = Ms(start);
        std::printf("  %-30s %-9s %8.1f ms\n    before  %s\n    after   %s\n", name, result.c_str(), ms,
                    before.c_str(), Now().c_str());
        std::fflush(stdout);
    }
};

volatile sig_atomic_t interrupted = 0;

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!ParseArgs(argc, argv, s)) return 2;
    if (::geteuid() != 0) {
        std::fprintf(stderr, "needs root: it makes a memory cgroup of its own\n");
        return 2;
    }
    // Ctrl-C ends the run between cases and still cleans up.
    struct sigaction sa{};
    sa.sa_handler = [](int) { interrupted = 1; };
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    Group group;
    if (!group.Make(s.groupMiB * kMiB)) return 1;
    ResidentProgram program;
    if (!program.Start(s.programMiB * kMiB)) return std::fprintf(stderr, "the resident program did not start\n"), 1;
    CachedFile file;
    if (!file.Make(s.file, s.cacheMiB * kMiB)) return std::perror(s.file.c_str()), 1;
    std::printf("file %s, %llu MiB; resident program %llu MiB; block %llu MiB\n", s.file.c_str(),
                static_cast<unsigned long long>(s.cacheMiB), static_cast<unsigned long long>(s.programMiB),
                static_cast<unsigned long long>(s.blockMiB));
    Scene scene{group, program, file, s.cacheMiB * kMiB / page, std::max<std::uint64_t>(1, s.programMiB * kMiB / page)};
    // The clean-out worker of this build: the bench does not sit beside it.
    ozm::platform::MappedBlockSource::Options options;
    options.worker = OZM_TEST_WORKER;
    const auto blocks = std::make_unique<ozm::platform::MappedBlockSource>(options);
    blocks->GetReady();
    const std::size_t size = s.blockMiB * kMiB;

    for (int round = 1; round <= s.rounds && !interrupted; ++round) {
        std::printf("round %d\n", round);
        bool refused = false;
        scene.Case("clean-out (block source)", [&] {
            auto block = blocks->Take(size);
            if (!block) {
                refused = true;
                return std::string("refused");
            }
            block.Release();
            return std::string("granted");
        });
        if (refused && !interrupted) {
            file.Reread();
            scene.Case("same block, unguarded", [&] {
                void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (p == MAP_FAILED) return std::string("refused");
                ::madvise(p, size, MADV_HUGEPAGE);
                const bool written = ::madvise(p, size, kMadvPopulateWrite) == 0;
                ::munmap(p, size);
                return std::string(written ? "written" : "failed");
            });
        }
        if (interrupted) break;
        file.Reread();
        scene.Case("posix_fadvise(DONTNEED)", [&] {
            return std::string(::posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_DONTNEED) == 0 ? "done" : "failed");
        });
        file.Reread();
    }
    return interrupted ? 130 : 0;
}
