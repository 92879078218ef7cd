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
#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace ozm::platform {
namespace {

// waitid's idtype for a pidfd (Linux 5.4), whichever glibc this is built with.
constexpr int kPidfd = 3;

// The first fields of the kernel's struct clone_args (version 0, 64 bytes).
struct CloneArgs {
    std::uint64_t flags, pidfd, childTid, parentTid, exitSignal, stack, stackSize, tls;
};

// A pidfd call that failed for want of pidfds, not for the child's sake: a kernel without the
// call (ENOSYS, or EINVAL from a waitid that predates P_PIDFD) or a sandbox that refuses it
// (ENOSYS or EPERM). The child is then held by its number from there on.
bool PidfdsRefused(int err) { return err == ENOSYS || err == EPERM || err == EINVAL; }

// A sandbox that refuses clone3 with EPERM makes glibc's posix_spawn fail too, as it tries
// clone3 first and falls back only on ENOSYS.
bool SpawnRefused(int err) { return err == ENOSYS || err == EPERM; }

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

// posix_spawn with the child's standard input and output in place, no signal blocked and every
// one at its default; 0 or the error.
int Spawn(char* const* argv, int in, int out, pid_t& pid) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in, 0);
    posix_spawn_file_actions_adddup2(&files, out, 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int spawned = ::posix_spawn(&pid, argv[0], &files, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return spawned;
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
            child.KeepHandleIfItWorks();
            return child;
        }
        // No clone3 (before Linux 5.3, or refused by a sandbox): started as below, and its
        // pidfd opened after, where that can name only this child.
    }

    pid_t pid = -1;
    int spawned = Spawn(argv.data(), in.Get(), out.Get(), pid);
    if (SpawnRefused(spawned)) {
        AllSignalsBlocked blocked;
        pid = ::fork();
        if (pid == 0) BecomeChild(in.Get(), out.Get(), argv.data());
        spawned = pid > 0 ? 0 : errno;
    }
    if (spawned != 0) return std::nullopt;
    child.pid_ = pid;
    child.reaped_ = false;
    // Not waited for, and kept as a zombie should it end meanwhile, it still holds its number.
    if (byHandle && EndedChildrenAreKept()) {
        child.pidfd_ = Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        child.KeepHandleIfItWorks();
    }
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

void ChildProcess::KeepHandleIfItWorks() {
    if (!pidfd_.Open()) return;
    // waitid on a pidfd came a release after clone3 (Linux 5.4), and a sandbox may refuse it
    // or pidfd_send_signal alone; ECHILD is a child already reaped behind our back, which
    // the handle still tells apart from its number's next owner.
    siginfo_t info;
    if (WaitId(kPidfd, pidfd_.Get(), info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) < 0 && errno != ECHILD) {
        pidfd_.Close();
        return;
    }
    if (::syscall(SYS_pidfd_send_signal, pidfd_.Get(), 0, nullptr, 0) < 0 && errno != ESRCH) pidfd_.Close();
}

ChildProcess::State ChildProcess::Look() {
    if (reaped_) return State::Ended;
    siginfo_t info;
    int r = -1;
    if (ByHandle()) {
        r = WaitId(kPidfd, pidfd_.Get(), info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT);
        if (r < 0 && PidfdsRefused(errno)) pidfd_.Close();  // by its number from here on
    }
    if (!ByHandle()) r = WaitId(P_PID, pid_, info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT);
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
    if (ByHandle()) {
        if (::syscall(SYS_pidfd_send_signal, pidfd_.Get(), SIGKILL, nullptr, 0) == 0) return true;
        if (!PidfdsRefused(errno)) return false;  // ESRCH: it has ended
        pidfd_.Close();
    }
    // By number: only while it is still an unwaited child of ours that has not ended (an
    // ended one would be a zombie, holding the number, and needs no signal).
    if (!EndedChildrenAreKept() || Look() == State::Ended) return false;
    return ::kill(pid_, SIGKILL) == 0;
}

bool ChildProcess::Reap() {
    if (reaped_) return true;
    siginfo_t info;
    if (ByHandle()) {
        const int r = WaitId(kPidfd, pidfd_.Get(), info, WEXITED | WNOHANG);
        if (r == 0 || !PidfdsRefused(errno)) {
            if ((r < 0 && errno == ECHILD) || (r == 0 && info.si_pid != 0)) Forget();
            return reaped_;
        }
        pidfd_.Close();
    }
    // Waiting by number where ended children are not kept could reap another child that has
    // taken this one's number: only the look, which reaps nothing.
    if (!EndedChildrenAreKept()) return Look() == State::Ended && reaped_;
    const int r = WaitId(P_PID, pid_, info, WEXITED | WNOHANG);
    if ((r < 0 && errno == ECHILD) || (r == 0 && info.si_pid != 0)) Forget();
    return reaped_;
}

bool ChildProcess::ReapBy(Clock::time_point until) {
    // By number there is nothing to wait on: looks that grow apart, from 0.2 ms to 10 ms, so
    // that a child that ends at once is reaped at once and a long wait costs no CPU.
    auto pause = std::chrono::microseconds(200);
    while (!Reap()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0) return false;
        if (ByHandle()) {
            // Readable once it has ended. Readable again while it cannot yet be reaped, it is
            // waited for as by number, so that the poll never turns into a spin.
            pollfd p{pidfd_.Get(), POLLIN, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, INT_MAX)));
            if (n < 0 && errno != EINTR) return false;
            if (n <= 0 || Reap()) continue;
        }
        const auto rest = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
        std::this_thread::sleep_for(std::min(pause, rest));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace ozm::platform
