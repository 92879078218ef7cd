#pragma once
// Seccomp filters, as container and sandbox profiles have them, that refuse pidfd calls with
// an error instead of running them. A filter binds the thread that loads it and every process
// and thread it starts afterwards: load it in a forked child or in a program about to exec.
#include <seccomp.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>

namespace ozm::testing {

// `calls`: comma-separated, of clone3, pidfd_open, waitid (with a pidfd only) and
// pidfd_send_signal. An empty string where the filter is in place, else why not.
inline std::string RefuseCalls(const std::string& calls, int err) {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) return "seccomp_init failed";
    std::string why;
    std::stringstream list(calls);
    for (std::string call; std::getline(list, call, ',') && why.empty();) {
        const int nr = seccomp_syscall_resolve_name(call.c_str());
        int r = -EINVAL;
        if (nr == __NR_SCMP_ERROR) {
            why = "no such call: " + call;
        } else if (call == "waitid") {
            scmp_arg_cmp pidfd{};  // the first argument (idtype) equal to P_PIDFD
            pidfd.arg = 0;
            pidfd.op = SCMP_CMP_EQ;
            pidfd.datum_a = 3;
            r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(static_cast<unsigned>(err)), nr, 1, pidfd);
        } else {
            r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(static_cast<unsigned>(err)), nr, 0);
        }
        if (why.empty() && r != 0) why = "rule for " + call + ": " + std::strerror(-r);
    }
    if (why.empty()) {
        const int r = seccomp_load(ctx);
        if (r != 0) why = std::string("seccomp_load: ") + std::strerror(-r);
    }
    seccomp_release(ctx);
    return why;
}

}  // namespace ozm::testing
