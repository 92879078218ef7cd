#include "cleanout.h"

namespace ozm {

constexpr std::int32_t kBytesPerUnit = 1212;

std::optional<std::size_t> BlockSizeFor(std::int32_t amount) {
    std::int32_t product = 0;
    if (__builtin_mul_overflow(amount, kBytesPerUnit, &product) || product < 0) return std::nullopt;
    return static_cast<std::size_t>(product) + 1;
}

bool MemBlock::Replace(std::size_t size) {
    Clear();
    block_ = source_.Take(size);
    return static_cast<bool>(block_);
}

void MemBlock::Clear() { block_.Release(); }

std::optional<std::size_t> MemBlock::Size() const {
    if (!block_) return std::nullopt;
    return block_.Size();
}

void CleanOut::CleanCommand() {
    const std::int32_t amount = controls_.SliderValue().value_or(0);
    // With a maximum of 0 the full amount is 0 again: clean out with it instead of
    // asking for the full amount without end.
    if (amount == 0 && !nested_) {
        SetFullAmount();
    } else {
        CleanMemory();
    }
}

void CleanOut::SetFullAmount() {
    controls_.SetSliderValue(controls_.SliderMax().value_or(0));
    nested_ = true;
    CleanCommand();
    nested_ = false;
}

void CleanOut::CleanMemory() {
    // The large block; a refused one leaves no block.
    bool took = false;
    if (auto amount = controls_.SliderValue()) {
        if (auto size = BlockSizeFor(*amount)) took = block_.Replace(*size);
    }
    // Then down to one byte, giving the large block back.
    block_.Replace(1);
    // A clean-out that got no block must not sound like one that did.
    if (took) {
        sound_.Beep();
    } else {
        sound_.ErrorBeep();
    }
}

void CleanOut::ExitCommand() {
    CleanCommand();
    sound_.Finish();  // else the beep may be cut off with the program
    process_.EndProgram();
}

}  // namespace ozm
