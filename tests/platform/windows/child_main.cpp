// The test program's main: a child when started with --ozm-child=<name>, else GoogleTest.
#include <gtest/gtest.h>

#include <cstring>

#include "child.h"

namespace ozm::testing {

// A function-local static is built on the first call, so static initialisers in other files can
// register bodies whatever order the files are initialised in.
std::map<std::string, ChildBody>& ChildBodies() {
    static std::map<std::string, ChildBody> bodies;
    return bodies;
}

ChildRun RunInChild(const std::string& name) {
    ChildRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" " +
                           std::wstring(kChildFlag, kChildFlag + std::strlen(kChildFlag)) +
                           std::wstring(name.begin(), name.end());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi{};
    run.started = ::CreateProcessW(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(writeEnd);
    if (run.started) {
        // Read until the child has ended, not until the pipe does: a process it starts may hold
        // the write end for good (Wine's explorer.exe, started for the first window of a
        // session, takes the starter's standard handles along).
        char buf[4096];
        const auto drain = [&] {
            for (DWORD ready = 0, n = 0; ::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &ready, nullptr) && ready > 0;) {
                if (!::ReadFile(readEnd, buf, ready < sizeof buf ? ready : sizeof buf, &n, nullptr) || n == 0) break;
                run.output.append(buf, n);
            }
        };
        while (::WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT) drain();
        drain();
        ::GetExitCodeProcess(pi.hProcess, &run.code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    ::CloseHandle(readEnd);
    return run;
}

}  // namespace ozm::testing

int main(int argc, char** argv) {
    using namespace ozm::testing;
    const std::size_t flag = std::strlen(kChildFlag);
    if (argc == 2 && std::strncmp(argv[1], kChildFlag, flag) == 0) {
        const auto body = ChildBodies().find(argv[1] + flag);
        // An unregistered name exits with 97, so a body should not return that value itself.
        return body == ChildBodies().end() ? 97 : body->second();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
