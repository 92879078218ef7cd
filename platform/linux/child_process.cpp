#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <thread>

extern char** environ;

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif
#ifndef SYS_clone3
#define SYS_clone3 435
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif

namespace ozm::platform {
namespace {

// waitid's idtype for a pidfd (Linux 5.4), whichever glibc this is built with.
constexpr int kPidfd = 3;

// The first fields of the kernel's struct clone_args (version 0, 64 bytes).
struct CloneArgs {
    std::uint64_t flags, pidfd, childTid, parentTid, exitSignal, stack, stackSize, tls;
};

int WaitId(int idtype, int id, siginfo_t& info, int options) {
    int r;
    do {
        info = {};
        r = ::waitid(static_cast<idtype_t>(idtype), static_cast<id_t>(id), &info, options);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Every signal blocked in this thread for as long as it lives, so that no handler of the
// program runs in a child between its start and its exec.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &old_);
    }
    ~AllSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t old_;
};

// In the child of clone3, a copy of a process that may have other threads: nothing here but
// calls that are safe after fork.
[[noreturn]] void BecomeChild(int in, int out, char* const* argv) {
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            ::sigaction(sig, &dfl, nullptr);
        }
    }
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv, environ);
    ::_exit(127);
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void Fd::Close() {
    if (fd_ >= 0) ::close(fd_);  // not retried on EINTR: Linux frees the descriptor regardless
    fd_ = -1;
}

void KeepEndedChildrenUntilWaited() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &dfl, nullptr);
}

bool EndedChildrenAreKept() {
    struct sigaction now {};
    if (::sigaction(SIGCHLD, nullptr, &now) != 0) return false;
    return now.sa_handler != SIG_IGN && (now.sa_flags & SA_NOCLDWAIT) == 0;
}

std::optional<ChildProcess> ChildProcess::Start(const std::vector<std::string>& args, int inFd, int outFd,
                                                bool byHandle) {
    if (args.empty()) return std::nullopt;
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Copies at 3 or above, closed here: putting them in place as 0 and 1 can then neither
    // overwrite the other first nor be a dup2 onto itself, which would leave it close-on-exec.
    Fd in(::fcntl(inFd, F_DUPFD_CLOEXEC, 3));
    Fd out(::fcntl(outFd, F_DUPFD_CLOEXEC, 3));
    if (!in.Open() || !out.Open()) return std::nullopt;

    ChildProcess child;
    if (byHandle) {
        int pidfd = -1;
        CloneArgs clone{};
        clone.flags = CLONE_PIDFD;
        clone.pidfd = reinterpret_cast<std::uintptr_t>(&pidfd);
        clone.exitSignal = SIGCHLD;
        long pid;
        {
            AllSignalsBlocked blocked;
            pid = ::syscall(SYS_clone3, &clone, sizeof clone);
            if (pid == 0) BecomeChild(in.Get(), out.Get(), argv.data());
        }
        if (pid > 0) {
            child.pid_ = static_cast<pid_t>(pid);
            child.pidfd_ = Fd(pidfd);
            child.reaped_ = false;
            // waitid on a pidfd came a release after clone3 (Linux 5.4): without it the
            // child is held by its number, as it has not been waited for.
            siginfo_t info;
            if (WaitId(kPidfd, pidfd, info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) < 0 && errno == EINVAL)
                child.pidfd_.Close();
            return child;
        }
        // No clone3 (before Linux 5.3, or refused by a sandbox): by its number instead.
    }

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in.Get(), 0);
    posix_spawn_file_actions_adddup2(&files, out.Get(), 1);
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
    if (spawned != 0) return std::nullopt;
    child.pid_ = pid;
    child.reaped_ = false;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::move(other.pidfd_)), reaped_(std::exchange(other.reaped_, true)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Drop();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::move(other.pidfd_);
        reaped_ = std::exchange(other.reaped_, true);
    }
    return *this;
}

ChildProcess::~ChildProcess() { Drop(); }

void ChildProcess::Drop() {
    if (!Held()) return;
    Kill();
    ReapBy(Clock::now() + kDropWait);
}

void ChildProcess::Forget() {
    reaped_ = true;
    pidfd_.Close();
}

ChildProcess::State ChildProcess::Look() {
    if (reaped_) return State::Ended;
    siginfo_t info;
    const int r = ByHandle() ? WaitId(kPidfd, pidfd_.Get(), info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT)
                             : WaitId(P_PID, pid_, info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT);
    if (r < 0) {
        // No child of ours any more: reaped behind our back (SIGCHLD ignored). Its number
        // may be anyone's now.
        if (errno == ECHILD) {
            Forget();
            return State::Ended;
        }
        return State::Running;  // unknown: the caller's deadline still holds
    }
    if (info.si_pid == 0) return State::Running;
    if (info.si_code == CLD_STOPPED || info.si_code == CLD_TRAPPED) return State::Stopped;
    return State::Ended;
}

bool ChildProcess::Kill() {
    if (reaped_) return false;
    if (ByHandle()) return ::syscall(SYS_pidfd_send_signal, pidfd_.Get(), SIGKILL, nullptr, 0) == 0;
    // By number: only while it is still an unwaited child of ours that has not ended (an
    // ended one would be a zombie, holding the number, and needs no signal).
    if (!EndedChildrenAreKept() || Look() == State::Ended) return false;
    return ::kill(pid_, SIGKILL) == 0;
}

bool ChildProcess::Reap() {
    if (reaped_) return true;
    // Waiting by number where ended children are not kept could reap another child that has
    // taken this one's number: only the look, which reaps nothing.
    if (!ByHandle() && !EndedChildrenAreKept()) return Look() == State::Ended && reaped_;
    siginfo_t info;
    const int r = ByHandle() ? WaitId(kPidfd, pidfd_.Get(), info, WEXITED | WNOHANG)
                             : WaitId(P_PID, pid_, info, WEXITED | WNOHANG);
    if ((r < 0 && errno == ECHILD) || (r == 0 && info.si_pid != 0)) Forget();
    return reaped_;
}

bool ChildProcess::ReapBy(Clock::time_point until) {
    while (!Reap()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0) return false;
        if (ByHandle()) {
            // Readable once it has ended.
            pollfd p{pidfd_.Get(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, INT_MAX))) < 0 && errno != EINTR)
                return false;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    return true;
}

}  // namespace ozm::platform
