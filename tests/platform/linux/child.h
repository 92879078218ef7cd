#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process:
// resource limits, the OOM score, the end of the program.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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

}  // namespace ozm::testing
