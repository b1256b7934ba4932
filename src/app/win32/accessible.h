#pragma once
// What a screen reader reads of a control (MSAA's IAccessible), where the
// system's own object for it says too little: a control's name and
// description, the read-only state, and for the file list each row's result
// as the row's description. Everything else comes from the control's own
// object or the system's for it. The object answers the control's WM_GETOBJECT, which
// every client asks (Dynamic Annotation would serve on Windows, but Wine
// only has stubs for it).
#include <oleacc.h>

#include <functional>
#include <string>

#include "app/win32/win32_api.h"

namespace morvel::win32 {

// The rows of a list box as a screen reader reads them: name, description
// (the row's result, empty for none) by row from 0.
struct AccessibleRows {
    std::function<std::u16string(std::int32_t)> name;
    std::function<std::u16string(std::int32_t)> description;
};

struct AccessibleLook {
    std::u16string name;         // empty: the system's
    std::u16string description;  // empty: the system's
    LONG role = 0;               // 0: the system's
    LONG addedState = 0;         // states added to the system's, such as STATE_SYSTEM_READONLY
    // For a list box: its rows as the object's children, ids 1 to count.
    const AccessibleRows* rows = nullptr;
};

class ControlAccessible final : public IAccessible {
public:
    // The object of `window`'s client area (OBJID_CLIENT) with that look,
    // made before the control answers with it. Throws morvel::Error when
    // there is no object to build on.
    ControlAccessible(HWND window, AccessibleLook look);
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;

    // The control is gone: every call fails from now on, whoever still
    // holds the object.
    void detach();
    void setName(std::u16string name) { look_.name = std::move(name); }
    // The answer to WM_GETOBJECT's wParam for this object.
    LRESULT answer(WPARAM wParam);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: not offered; clients use the IAccessible calls.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    ~ControlAccessible();
    // The row of a child id, -1 for the control itself, -2 for no such
    // child.
    std::int32_t rowOf(const VARIANT& child) const;
    std::int32_t rowCount() const;
    bool gone() const { return !system_ || !IsWindow(window_); }

    LONG references_ = 1;
    HWND window_;
    AccessibleLook look_;
    IAccessible* system_ = nullptr;
};

// A subclass of `control` that answers WM_GETOBJECT for its client area
// with `object` (which it holds a reference on until removed).
void answerAccessibleQueries(HWND control, ControlAccessible* object);
void stopAnsweringAccessibleQueries(HWND control);

}  // namespace morvel::win32
