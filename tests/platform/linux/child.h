#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process:
// resource limits, the OOM score, the end of the program.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ozm::testing {

struct ChildRun {
    bool exited = false;  // by exit or _exit, not by a signal
    int code = -1;
    int signal = 0;
    std::string report;  // what the body returned
    std::string output;  // anything it wrote to stdout or stderr
};

inline std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

inline ChildRun RunInChild(const std::function<std::string()>& body) {
    int out[2], rep[2];
    ChildRun run;
    if (::pipe(out) != 0 || ::pipe(rep) != 0) return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::close(out[0]);
        ::close(rep[0]);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[1]);
        const std::string report = body();
        if (::write(rep[1], report.data(), report.size()) < 0) ::_exit(99);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(rep[1]);
    run.output = ReadAll(out[0]);
    run.report = ReadAll(rep[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

// A "Name:   123 kB" line of /proc/PID/status (this process's by default), in bytes; 0 when
// absent.
inline std::size_t StatusBytes(const char* name, pid_t pid = 0) {
    std::ifstream in(pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
    const std::string key = std::string(name) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) == 0) return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    }
    return 0;
}

inline std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The children of a process (this one by default), from /proc.
inline std::vector<pid_t> Children(pid_t parent = ::getpid()) {
    std::vector<pid_t> pids;
    DIR* d = ::opendir("/proc");
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const std::string status = ReadFile(("/proc/" + std::string(e->d_name) + "/status").c_str());
        const std::size_t at = status.find("\nPPid:\t");
        if (at != std::string::npos && std::stol(status.substr(at + 7)) == parent)
            pids.push_back(static_cast<pid_t>(std::stol(e->d_name)));
    }
    if (d) ::closedir(d);
    return pids;
}

// Why no thread can be started here, or empty where one can: glibc's pthread_create and
// posix_spawn try clone3 first and give up where a sandbox refuses it with EPERM.
inline std::string ThreadsRefused() {
    try {
        std::thread([] {}).join();
        return {};
    } catch (const std::system_error& e) {
        return std::string("no thread can be started here (clone3 refused?): ") + e.what();
    }
}

// How many descriptors this process has open.
inline int OpenDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n - 1;  // the directory's own
}

// The state letter of /proc/PID/stat ('S', 'T', 'Z', ...), or 0 where there is no such process.
inline char State(pid_t pid) {
    const std::string stat = ReadFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const std::size_t at = stat.rfind(')');
    return at == std::string::npos || at + 2 >= stat.size() ? 0 : stat[at + 2];
}

// Dead: no longer there, or a zombie that holds nothing.
inline bool Gone(pid_t pid) { return State(pid) == 0 || State(pid) == 'Z'; }

// Dead for good, as its parent's wait sees it: its leader shows as a zombie as soon as it has
// exited, but waits to be waited for until its other threads have gone too.
inline bool DoneWith(pid_t pid) {
    const char state = State(pid);
    if (state == 0) return true;
    if (state != 'Z') return false;
    int threads = 0;
    if (DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (const dirent* e = ::readdir(d)) threads += e->d_name[0] != '.';
        ::closedir(d);
    }
    return threads <= 1;
}

// Polls until the condition holds or the limit passes; whether it held.
inline bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Its resident memory in bytes; 0 once it is gone.
inline std::size_t ResidentOf(pid_t pid) {
    const std::string status = ReadFile(("/proc/" + std::to_string(pid) + "/status").c_str());
    const std::size_t at = status.find("\nVmRSS:");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 7)) * 1024;
}

// Runs body as the second process of a PID namespace of its own, with its own /proc, so that
// choosing the next number (ns_last_pid) changes nothing outside; the namespace's first
// process reaps what is orphaned, and everything still there ends with it. "skip: why" where
// no such namespace can be made.
inline std::string InPidNamespace(const std::function<std::string()>& body) {
    const auto run = RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return std::string("skip: no PID namespace: ") + std::strerror(errno);
        int rep[2];
        if (::pipe2(rep, O_CLOEXEC) != 0) return "no pipe";
        std::fflush(nullptr);
        const pid_t init = ::fork();
        if (init == 0) {
            ::close(rep[0]);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
                const std::string why = std::string("skip: no /proc of its own: ") + std::strerror(errno);
                ::_exit(::write(rep[1], why.data(), why.size()) < 0);
            }
            std::fflush(nullptr);
            const pid_t program = ::fork();
            if (program == 0) {
                const std::string report = body();
                ::_exit(::write(rep[1], report.data(), report.size()) < 0);
            }
            ::close(rep[1]);
            for (pid_t w = 0; w != program && (w >= 0 || errno == EINTR);) w = ::waitpid(-1, nullptr, 0);
            ::_exit(0);
        }
        ::close(rep[1]);
        std::string report = ozm::testing::ReadAll(rep[0]);
        ::waitpid(init, nullptr, 0);
        return report;
    });
    return run.exited ? run.report + run.output : "signal " + std::to_string(run.signal);
}

// A process that is no child of ours, started where the next number is `pid` if that is
// free; its number.
inline pid_t StartStrangerAt(pid_t pid) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return -1;
    std::fflush(nullptr);
    const pid_t starter = ::fork();
    if (starter == 0) {
        std::ofstream last("/proc/sys/kernel/ns_last_pid");
        last << pid - 1 << std::flush;
        if (!last) ::_exit(1);
        const pid_t stranger = ::fork();
        if (stranger == 0) {
            ::execl("/bin/sleep", "sleep", "1000", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::_exit(::write(p[1], &stranger, sizeof stranger) != sizeof stranger);
    }
    ::close(p[1]);
    pid_t stranger = -1;
    if (::read(p[0], &stranger, sizeof stranger) != sizeof stranger) stranger = -1;
    ::close(p[0]);
    ::waitpid(starter, nullptr, 0);
    if (stranger > 0) Within(std::chrono::seconds(5), [&] { return ReadFile(("/proc/" + std::to_string(stranger) + "/comm").c_str()) == "sleep\n"; });
    return stranger;
}

}  // namespace ozm::testing
