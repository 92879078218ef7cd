#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// A block taken from a BlockSource and held until it is given back: at Release(), or when it
// goes. Move-only, so that it is given back once, and only to the source that gave it, which
// must outlive it. An empty one is a refused block.
class Block {
public:
    // What a source keeps for a block it gave out; giving the block back is its destructor.
    class Lease {
    public:
        virtual ~Lease() = default;
    };

    Block() = default;
    Block(std::unique_ptr<Lease> lease, std::size_t size) : lease_(std::move(lease)), size_(lease_ ? size : 0) {}
    Block(Block&& other) noexcept : lease_(std::move(other.lease_)), size_(std::exchange(other.size_, 0)) {}
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            Release();  // the block held before goes back before this one is kept
            lease_ = std::move(other.lease_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~Block() { Release(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    explicit operator bool() const { return lease_ != nullptr; }
    std::size_t Size() const { return size_; }
    void Release() {
        size_ = 0;
        lease_.reset();
    }
    // The lease as the source that gave the block sees it; null for any other source's kind.
    template <class L>
    L* LeaseAs() const {
        return dynamic_cast<L*>(lease_.get());
    }

private:
    std::unique_ptr<Lease> lease_;
    std::size_t size_ = 0;
};

class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Takes a block: gets it zero-filled with every page in physical memory on return, which
    // pushes other programs' pages out to make room; an empty block when it cannot be had.
    virtual Block Take(std::size_t size) = 0;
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
