// Reads "command amount max limit" lines (command clean or exit); writes the sizes asked
// for, MemBlock's size, the beeps, the slider's value, whether the program ended and the
// kind of the last sound.
#include "core/cleanout.h"
#include "probe_io.h"
#include "tests/support/fakes.h"

using namespace ozm;

namespace {

bool Run(const std::string& line, std::string& out) {
    const auto f = probe::Fields(line);
    if (f.size() != 4 || (f[0] != "clean" && f[0] != "exit")) return false;
    const auto amount = probe::Integer(f[1], INT32_MIN, INT32_MAX);
    const auto max = probe::Integer(f[2], INT32_MIN, INT32_MAX);
    const auto limit = probe::Integer(f[3], -1, INT64_MAX);
    if (!amount || !max || !limit) return false;

    fake::Controls controls;
    controls.sl.SetMax(static_cast<std::int32_t>(*max));
    controls.sl.SetValue(static_cast<std::int32_t>(*amount));
    fake::BlockSource blocks;
    blocks.limit = *limit;
    fake::Sound sound;
    fake::Process process(&sound);
    std::string blockSize = "none";
    {
        CleanOut cleanOut(controls, blocks, sound, process);
        if (f[0] == "clean") {
            cleanOut.CleanCommand();
        } else {
            cleanOut.ExitCommand();
        }
        if (auto size = cleanOut.Block().Size()) blockSize = std::to_string(*size);
    }

    std::string sizes;
    for (const auto& r : blocks.Takes()) {
        if (!sizes.empty()) sizes += ',';
        sizes += std::to_string(r.size) + (r.granted ? '+' : '-');
    }
    if (sizes.empty()) sizes = "-";
    out = sizes + '\t' + blockSize + '\t' + std::to_string(sound.beeps) + '\t' +
          std::to_string(controls.sl.Value()) + '\t' + (process.ended ? "1" : "0") + '\t' + sound.last;
    return true;
}

}  // namespace

int main() {
    return probe::RunLines([](const std::string& line) {
        std::string out;
        return Run(line, out) ? out : std::string("error");
    });
}
