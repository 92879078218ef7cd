#pragma once
// Points one of the test program's own imports at a stand-in for the life of the object, so a
// test sees what the real code hands the system (the program's code is linked into the test).
#include <windows.h>

#include <cstring>

namespace ozm::test {

class ImportSwap {
public:
    ImportSwap(const char* dll, const char* function, void* standIn) : slot_(Slot(dll, function)) {
        if (slot_) was_ = Put(standIn);
    }
    ~ImportSwap() {
        if (slot_) Put(was_);
    }
    // A copy would put the old address back a second time, at a moment of its own.
    ImportSwap(const ImportSwap&) = delete;
    ImportSwap& operator=(const ImportSwap&) = delete;

    bool Found() const { return slot_ != nullptr; }
    void* Original() const { return was_; }

private:
    static ULONG_PTR* Slot(const char* dll, const char* function) {
        auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
        const auto* nt =
            reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
            // Without OriginalFirstThunk there are no names left to compare, as the loader fills
            // FirstThunk with addresses.
            if (::lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0 || !d->OriginalFirstThunk)
                continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            // The two tables run in step: the name at index 3 belongs to the address at index 3.
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
            }
        }
        return nullptr;
    }
    void* Put(void* target) {
        // The slot may lie on a read-only page, so it is made writable for the store and then
        // given back its former protection.
        DWORD old = 0;
        ::VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
        void* before = reinterpret_cast<void*>(*slot_);
        *slot_ = reinterpret_cast<ULONG_PTR>(target);
        ::VirtualProtect(slot_, sizeof *slot_, old, &old);
        return before;
    }

    ULONG_PTR* slot_;
    void* was_ = nullptr;
};

}  // namespace ozm::test
