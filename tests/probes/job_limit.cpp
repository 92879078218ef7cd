// job_limit LIMIT PROBE: runs PROBE (a program beside this one) inside a job object that holds
// each of its processes to LIMIT bytes of committed memory, stdin and stdout passed through;
// exits with the probe's status. Exits 77, saying why, where the system does not hold a
// process to the limit.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: job_limit LIMIT PROBE\n");
        return 2;
    }
    const std::size_t limit = std::strtoul(argv[1], nullptr, 10);
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    info.ProcessMemoryLimit = limit;
    if (!job || !::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) ||
        !::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
        std::fprintf(stderr, "job_limit: skipped: no job object with a memory limit (error %lu)\n", ::GetLastError());
        return 77;
    }
    // This process is in the job too, and the probe inherits it: a commit of twice the limit
    // here shows whether the limit holds at all.
    if (void* over = ::VirtualAlloc(nullptr, 2 * limit, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {
        ::VirtualFree(over, 0, MEM_RELEASE);
        std::fprintf(stderr, "job_limit: skipped: this system lets a process in a job commit past the job's "
                             "memory limit\n");
        return 77;
    }

    std::string name = argv[2];
    name = name.substr(name.find_last_of("/\\") + 1);
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    path = path.substr(0, path.find_last_of("/\\") + 1) + name;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + path + "\"";
    if (!::CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "job_limit: cannot start %s (error %lu)\n", path.c_str(), ::GetLastError());
        return 2;
    }
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    return static_cast<int>(code);
}
