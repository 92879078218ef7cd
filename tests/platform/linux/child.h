#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process:
// resource limits, the OOM score, the end of the program.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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

// A "Name:   123 kB" line of /proc/self/status, in bytes; 0 when absent.
inline std::size_t StatusBytes(const char* name) {
    std::ifstream in("/proc/self/status");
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

// The state letter of /proc/PID/stat ('S', 'T', 'Z', ...), or 0 where there is no such process.
inline char State(pid_t pid) {
    const std::string stat = ReadFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const std::size_t at = stat.rfind(')');
    return at == std::string::npos || at + 2 >= stat.size() ? 0 : stat[at + 2];
}

// Dead: no longer there, or a zombie that holds nothing.
inline bool Gone(pid_t pid) { return State(pid) == 0 || State(pid) == 'Z'; }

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

}  // namespace ozm::testing
