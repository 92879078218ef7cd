#pragma once
// Child processes held so that a signal meant for one can never reach another process.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ozm::platform {

// A descriptor, closed when its holder goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept;
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return fd_; }
    bool Open() const { return fd_ >= 0; }
    void Close();

private:
    int fd_ = -1;
};

// Sets SIGCHLD back to its default, as a launcher may have left it ignored: a child that ends
// then stays a zombie, holding its number, until its parent waits for it. The program's start
// calls this before it starts any child.
void KeepEndedChildrenUntilWaited();

// Whether an ended child of this process stays a zombie until it is waited for (SIGCHLD
// neither ignored nor set with SA_NOCLDWAIT).
bool EndedChildrenAreKept();

// A child process and the right to signal and wait for it. Where the kernel has pidfds
// (clone3 with CLONE_PIDFD and waitid on them, Linux 5.4) it is held by its pidfd from its
// start, so that no signal can reach a process that took its number after it died. Elsewhere
// it is held by its number, which is signalled only while it is surely still this child's:
// not yet waited for, with ended children kept as zombies. Where that cannot be told, it is
// not signalled at all. A pidfd call refused later (a sandbox's ENOSYS or EPERM) drops the
// child to its number there and then. Going out of scope, it is killed and reaped, waited for a second at
// most: one stuck in the kernel is left to end with this process.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;
    enum class State { Running, Stopped, Ended };

    // Starts argv[0] with `in` as its standard input and `out` as its standard output, no
    // signal blocked or ignored; with byHandle false it is held by its number (as on a kernel
    // without pidfds). Nothing where it cannot be started.
    static std::optional<ChildProcess> Start(const std::vector<std::string>& argv, int in, int out,
                                             bool byHandle = true);

    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // A child not yet reaped.
    bool Held() const { return !reaped_; }
    bool ByHandle() const { return pidfd_.Open(); }
    pid_t Pid() const { return pid_; }

    // Without waiting and without reaping it.
    State Look();
    // SIGKILL where that can reach only this child; false where it was not sent.
    bool Kill();
    // Reaps it if it has ended; true once it is reaped.
    bool Reap();
    // Until it has ended and is reaped, or the time has come; whether it was reaped.
    bool ReapBy(Clock::time_point until);

private:
    static constexpr std::chrono::seconds kDropWait{1};
    void Forget();
    void Drop();
    // Keeps the pidfd only where the calls on it are allowed: else held by number.
    void KeepHandleIfItWorks();

    pid_t pid_ = -1;
    Fd pidfd_;
    bool reaped_ = true;
};

}  // namespace ozm::platform
