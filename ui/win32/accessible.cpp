#include "accessible.h"

#include <initguid.h>
#include <oleacc.h>

#include "utf16.h"

namespace ozm::win32 {

AccessibleNames::AccessibleNames() {
    // Fails where COM is not set up on this thread or the service is missing: the window
    // text alone then names the control.
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  reinterpret_cast<void**>(&services_))))
        services_ = nullptr;
}

AccessibleNames::~AccessibleNames() {
    if (services_) services_->Release();
}

void AccessibleNames::Name(HWND control, const std::string& name) {
    std::wstring wide = Widen(name);
    ::SetWindowTextW(control, wide.c_str());
    if (services_)
        services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                  wide.data());
}

void AccessibleNames::Forget(HWND control) {
    if (!services_) return;
    MSAAPROPID props[] = {PROPID_ACC_NAME};
    services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, props, 1);
}

}  // namespace ozm::win32
