// refused_run ENOSYS|EPERM CALLS PROGRAM [ARG...]: runs PROGRAM with the pidfd calls CALLS
// (as RefuseCalls takes them) refused with that error, for the suites to be run as a sandbox
// would run the program. Exit status 77 where no such filter can be loaded.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "refuse.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: refused_run ENOSYS|EPERM CALLS PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string name = argv[1];
    if (name != "ENOSYS" && name != "EPERM") {
        std::fprintf(stderr, "refused_run: no such error: %s\n", argv[1]);
        return 2;
    }
    const std::string why = ozm::testing::RefuseCalls(argv[2], name == "ENOSYS" ? ENOSYS : EPERM);
    if (!why.empty()) {
        std::printf("skip: no filter: %s\n", why.c_str());
        return 77;
    }
    ::setenv("OZM_REFUSED_CALLS", argv[2], 1);  // for the tests that ask whether a pidfd is to be had
    ::execv(argv[3], argv + 3);
    std::perror("refused_run: exec");
    return 127;
}
