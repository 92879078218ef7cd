#pragma once
// Runs a named piece of a test in a child process of the test program itself, for what must
// not touch the test process: the end of the program.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace ozm::testing {

// The pieces a child can run, by name; each ends the child its own way.
using ChildBody = std::function<int()>;
std::map<std::string, ChildBody>& ChildBodies();

struct ChildRun {
    bool started = false;
    DWORD code = 0xFFFFFFFFu;
    std::string output;  // its stdout and stderr
};

ChildRun RunInChild(const std::string& name);

// The argument that makes the test program a child: "--ozm-child=<name>".
inline const char kChildFlag[] = "--ozm-child=";

}  // namespace ozm::testing
