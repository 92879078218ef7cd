#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "memory_status.h"

// The core reaches controls and the operating system only through these interfaces.
// Every operation that may fail says so in its result; nothing throws across them.
namespace ozm {

enum class Label { L1, L2, L3, L4 };
enum class Bar { prbar, prbar2 };

class Controls {
public:
    virtual ~Controls() = default;
    virtual bool SetCaption(Label label, const std::string& text) = 0;
    virtual bool SetSliderMax(std::int32_t max) = 0;
    virtual std::optional<std::int32_t> SliderMax() = 0;
    virtual bool SetSliderValue(std::int32_t value) = 0;
    virtual std::optional<std::int32_t> SliderValue() = 0;
    virtual bool SetBarValue(Bar bar, float value) = 0;
};

class MemorySource {
public:
    virtual ~MemorySource() = default;
    // Fills the record; false when no snapshot could be taken (the record is then untouched).
    virtual bool GlobalMemoryStatus(MEMORYSTATUS& status) = 0;
};

class NumberConventions {
public:
    virtual ~NumberConventions() = default;
    // The user's digit-group separator, UTF-8, possibly empty.
    virtual std::string GroupSeparator() = 0;
};

struct Block {
    void* data = nullptr;
    std::size_t size = 0;
};

class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Takes a block: gets it zero-filled with every page in physical memory on return, which
    // pushes other programs' pages out to make room; nothing when it cannot be had.
    virtual std::optional<Block> Take(std::size_t size) = 0;
    virtual void Release(Block block) = 0;
    // Gets ready for the next take, where the source can; the program calls it once its
    // window shows, so that nothing it needs to start is spent before.
    virtual void GetReady() {}
};

class Sound {
public:
    virtual ~Sound() = default;
    // The system's plain beep: a clean-out that took its block.
    virtual void Beep() = 0;
    // The system's error sound: a clean-out that took no block.
    virtual void ErrorBeep() = 0;
    // The program is about to end: returns once the sounds asked for have been played, or
    // after a bound well inside a second, whatever the sound system does.
    virtual void Finish() {}
};

class Process {
public:
    virtual ~Process() = default;
    // Ends the program at once; in tests it may return.
    virtual void EndProgram() = 0;
};

}  // namespace ozm
