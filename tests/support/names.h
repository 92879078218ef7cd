#pragma once
// The names the tests print a value by, in failures and in case names, so that a failure says
// which label, write or command it is about ("L3", "SetMax", "about"), not a number.
#include <ostream>

#include "core/ports.h"
#include "tests/support/fakes.h"
#include "ui/window_design.h"

namespace ozm {

inline const char* Name(Label label) {
    switch (label) {
        case Label::L1: return "L1";
        case Label::L2: return "L2";
        case Label::L3: return "L3";
        case Label::L4: return "L4";
    }
    return "?";
}
inline void PrintTo(Label label, std::ostream* os) { *os << Name(label); }

namespace fake {

inline const char* Name(Controls::Op op) {
    using Op = Controls::Op;
    switch (op) {
        case Op::L1: return "L1";
        case Op::L2: return "L2";
        case Op::L3: return "L3";
        case Op::L4: return "L4";
        case Op::SetMax: return "SetMax";
        case Op::GetMax: return "GetMax";
        case Op::SetValue: return "SetValue";
        case Op::GetValue: return "GetValue";
        case Op::prbar: return "prbar";
        case Op::prbar2: return "prbar2";
    }
    return "?";
}
inline void PrintTo(Controls::Op op, std::ostream* os) { *os << Name(op); }

}  // namespace fake

namespace design {

inline const char* Name(Command command) {
    switch (command) {
        case Command::none: return "none";
        case Command::clean: return "clean";
        case Command::about: return "about";
        case Command::exit: return "exit";
        case Command::ok: return "ok";
    }
    return "?";
}
inline void PrintTo(Command command, std::ostream* os) { *os << Name(command); }

}  // namespace design
}  // namespace ozm
