#pragma once
// Stand-ins for the controls and the platform, shared by the tests and the probes.
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ports.h"
#include "ui/slider_model.h"
#include "ui/window_logic.h"

namespace ozm::fake {

// The main window's controls over the real slider and bar models; any operation can be
// told to refuse.
class Controls : public ozm::Controls {
public:
    enum class Op { L1, L2, L3, L4, SetMax, GetMax, SetValue, GetValue, prbar, prbar2 };

    SliderModel sl{0, 64000};
    ProgressBarModel prbar, prbar2;
    std::map<Label, std::string> captions{{Label::L1, "Использовано :"},
                                          {Label::L2, "Осталось:"},
                                          {Label::L3, "Всего:"},
                                          {Label::L4, " 0"}};
    std::set<Op> refused;
    std::vector<Op> calls;  // every operation asked for, in order, refused or not

    // Each label its own operation: a label without one here does not build (-Wswitch).
    static Op CaptionOp(Label label) {
        switch (label) {
            case Label::L1: return Op::L1;
            case Label::L2: return Op::L2;
            case Label::L3: return Op::L3;
            case Label::L4: return Op::L4;
        }
        std::abort();
    }

    bool SetCaption(Label label, const std::string& text) override {
        if (!Allow(CaptionOp(label))) return false;
        captions[label] = text;
        return true;
    }
    bool SetSliderMax(std::int32_t max) override { return Allow(Op::SetMax) && sl.SetMax(max); }
    std::optional<std::int32_t> SliderMax() override {
        if (!Allow(Op::GetMax)) return std::nullopt;
        return sl.Max();
    }
    bool SetSliderValue(std::int32_t value) override {
        if (!Allow(Op::SetValue)) return false;
        sl.SetValue(value);
        return true;
    }
    std::optional<std::int32_t> SliderValue() override {
        if (!Allow(Op::GetValue)) return std::nullopt;
        return sl.Value();
    }
    bool SetBarValue(Bar bar, float value) override {
        if (!Allow(bar == Bar::prbar ? Op::prbar : Op::prbar2)) return false;
        return (bar == Bar::prbar ? prbar : prbar2).SetValue(value);
    }

    const std::string& Caption(Label label) const { return captions.at(label); }

private:
    bool Allow(Op op) {
        calls.push_back(op);
        return refused.count(op) == 0;
    }
};

// Reports a fixed snapshot, or that none could be taken.
class Memory : public ozm::MemorySource {
public:
    bool available = true;
    std::uint32_t load = 0, total = 0, avail = 0;
    int calls = 0;
    std::uint32_t lengthSeen = 0;

    Memory() = default;
    Memory(std::uint32_t l, std::uint32_t t, std::uint32_t a) : load(l), total(t), avail(a) {}

    bool GlobalMemoryStatus(MEMORYSTATUS& status) override {
        ++calls;
        lengthSeen = status.dwLength;
        if (!available) return false;
        status.dwMemoryLoad = load;
        status.dwTotalPhys = total;
        status.dwAvailPhys = avail;
        return true;
    }
};

class Numbers : public ozm::NumberConventions {
public:
    std::string separator = " ";
    Numbers() = default;
    explicit Numbers(std::string sep) : separator(std::move(sep)) {}
    std::string GroupSeparator() override { return separator; }
};

// Grants blocks up to a limit and logs every take and release in one order; allocates nothing.
class BlockSource : public ozm::BlockSource {
public:
    long long limit = -1;  // -1: every size is granted
    struct Event {
        enum Kind { Take, Release } kind;
        std::size_t size;
        bool granted;  // a take that was granted; true for every release
        bool operator==(const Event& o) const { return kind == o.kind && size == o.size && granted == o.granted; }
    };
    std::vector<Event> events;
    std::size_t outstanding = 0;

    struct Request {
        std::size_t size;
        bool granted;
    };
    // The takes of the log, for tests that ask only what was taken.
    std::vector<Request> Takes() const {
        std::vector<Request> takes;
        for (const Event& e : events)
            if (e.kind == Event::Take) takes.push_back({e.size, e.granted});
        return takes;
    }

    BlockSource() = default;
    BlockSource(const BlockSource&) = delete;
    BlockSource& operator=(const BlockSource&) = delete;

    ozm::Block Take(std::size_t size) override {
        const bool granted = limit < 0 || size <= static_cast<unsigned long long>(limit);
        events.push_back({Event::Take, size, granted});
        if (!granted) return {};
        ++outstanding;
        return ozm::Block(std::make_unique<Lease>(*this, size), size);
    }

private:
    // Logged as it is given back.
    struct Lease : ozm::Block::Lease {
        Lease(BlockSource& s, std::size_t n) : source(s), size(n) {}
        ~Lease() override {
            source.events.push_back({Event::Release, size, true});
            --source.outstanding;
        }
        BlockSource& source;
        std::size_t size;
    };
};

// Counts every sound and remembers the kind of the last: "plain", "error", or "-" for none; and
// how many sounds had been asked for when the last wait for their end was.
class Sound : public ozm::Sound {
public:
    int beeps = 0;   // sounds of either kind
    int errors = 0;  // of them, error sounds
    int beepsAtFinish = -1;
    std::string last = "-";
    void Finish() override { beepsAtFinish = beeps; }
    void Beep() override {
        ++beeps;
        last = "plain";
    }
    void ErrorBeep() override {
        ++beeps;
        ++errors;
        last = "error";
    }
};

// Records the end of the program, how many beeps had sounded by then, and how many of them
// had been waited for.
class Process : public ozm::Process {
public:
    explicit Process(const Sound* sound = nullptr) : sound_(sound) {}
    bool ended = false;
    int beepsAtEnd = -1;
    int finishedAtEnd = -1;
    void EndProgram() override {
        ended = true;
        if (sound_) {
            beepsAtEnd = sound_->beeps;
            finishedAtEnd = sound_->beepsAtFinish;
        }
    }

private:
    const Sound* sound_;
};

// The window system as the logic asks it: each request logged, hides and shows counted. A
// long run that watches its memory keeps the counts alone.
class WindowSystem : public ozm::WindowSystem {
public:
    explicit WindowSystem(bool keepLog = true) : keepLog_(keepLog) {}
    std::vector<std::string> log;
    int hidden = 0, shown = 0;
    void HideMain() override {
        Note("hide main");
        ++hidden;
    }
    void ShowMain() override {
        Note("show main");
        ++shown;
    }
    void ShowAbout() override { Note("show about"); }
    void UnloadAbout() override { Note("unload about"); }

private:
    void Note(const char* what) {
        if (keepLog_) log.push_back(what);
    }
    bool keepLog_;
};

}  // namespace ozm::fake
