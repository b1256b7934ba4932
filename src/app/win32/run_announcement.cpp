/*
 * Tells a screen reader that a run has ended, by one of two routes chosen from what the system
 * library exports. Where the notification call exists, announce raises one event through a
 * provider object made for that event. Elsewhere it keeps a single MSAA alert object, renames it
 * for each summary and fires an alert event; the reader then comes back through WM_GETOBJECT,
 * which the window has to pass to answer.
 */
#include "app/win32/run_announcement.h"

#include <uiautomationcore.h>

#include "app/win32/accessible.h"

namespace morvel::win32 {
namespace {

// From UIAutomationCore.h of newer SDKs than the compiler's.
enum NotificationKind { NotificationKind_ActionCompleted = 2 };
enum NotificationProcessing { NotificationProcessing_ImportantMostRecent = 1 };
using RaiseNotificationFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
using HostProviderFn = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);

struct UiaCalls {
    RaiseNotificationFn raise = nullptr;
    HostProviderFn host = nullptr;
};

// Looked up once at run time: older systems lack the notification call, and
// the program must start there all the same.
const UiaCalls& uiaCalls() {
    // The library is never freed, so the two pointers stay valid for the life of the process.
    static const UiaCalls calls = [] {
        UiaCalls c;
        HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
        if (!core) return c;
        c.raise = reinterpret_cast<RaiseNotificationFn>(
            reinterpret_cast<void*>(GetProcAddress(core, "UiaRaiseNotificationEvent")));
        c.host = reinterpret_cast<HostProviderFn>(
            reinterpret_cast<void*>(GetProcAddress(core, "UiaHostProviderFromHwnd")));
        // Both or neither: the provider calls host without a check, so a non-null raise has to
        // vouch for it too.
        if (!c.raise || !c.host) c = {};
        return c;
    }();
    return calls;
}

// The window as UI Automation's source of the notification: all it says of
// itself comes from the system's provider for the window.
class WindowProvider final : public IRawElementProviderSimple {
public:
    explicit WindowProvider(HWND window) : window_(window) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == __uuidof(IRawElementProviderSimple)) {
            *object = static_cast<IRawElementProviderSimple*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (!options) return E_POINTER;
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** provider) override {
        if (!provider) return E_POINTER;
        *provider = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID, VARIANT* value) override {
        if (!value) return E_POINTER;
        // An empty variant with S_OK means the provider has no value of its own for the property,
        // and the host provider's applies.
        VariantInit(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        if (!host) return E_POINTER;
        return uiaCalls().host(window_, host);
    }

private:
    // Private, so that the object can only be made with new and ended by Release.
    ~WindowProvider() = default;
    // Starts at 1 for the creator's own reference, which announce gives up once the event is
    // raised; a client that took another keeps the object alive.
    LONG references_ = 1;
    HWND window_;
};

}  // namespace

RunAnnouncement::~RunAnnouncement() {
    if (alert_) {
        // Release gives up only this class's reference, and a client may still hold the object, so
        // it is detached first.
        alert_->detach();
        alert_->Release();
    }
}

bool RunAnnouncement::systemHasNotifications() { return uiaCalls().raise != nullptr; }

void RunAnnouncement::announce(const std::u16string& summary) {
    if (summary.empty()) return;
    if (const UiaCalls& uia = uiaCalls(); uia.raise) {
        auto* provider = new WindowProvider(window_);
        BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(summary.data()), static_cast<UINT>(summary.size()));
        BSTR activity = SysAllocString(L"Morvel.RunOver");
        uia.raise(provider, NotificationKind_ActionCompleted, NotificationProcessing_ImportantMostRecent, text, activity);
        // The strings stay the caller's after the call, so they are freed here.
        SysFreeString(activity);
        SysFreeString(text);
        provider->Release();
        return;
    }
    // A screen reader that hears the alert asks the window for the object
    // and speaks its name.
    if (!alert_) {
        try {
            alert_ = new ControlAccessible(window_, AccessibleLook{summary, {}, ROLE_SYSTEM_ALERT, 0, nullptr});
        } catch (const Error&) {
            // alert_ is still null here, so the next announce tries again and answer keeps
            // returning 0.
            return;
        }
    } else {
        alert_->setName(summary);
    }
    // Sent last: a reader may ask for the object as soon as it hears the event, and must find the
    // new name.
    NotifyWinEvent(EVENT_SYSTEM_ALERT, window_, kAlertObjectId, CHILDID_SELF);
}

LRESULT RunAnnouncement::answer(WPARAM wParam, LPARAM lParam) {
    // The object id is a 32-bit value, so only the low half of a 64-bit lParam is compared.
    if (!alert_ || static_cast<LONG>(lParam) != kAlertObjectId) return 0;
    return alert_->answer(wParam);
}

}  // namespace morvel::win32
