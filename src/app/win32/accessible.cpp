/*
 * Gives a control an accessible object that wraps the one it already has, or the system's standard
 * one. A subclass procedure catches the control's WM_GETOBJECT and hands out the wrapper, which
 * answers from its look and from live list box messages where it can and passes the rest to the
 * wrapped object. Clients may keep references after the control has stopped answering, so removal
 * detaches the wrapper first, and the methods that need the wrapped object check gone() before
 * they touch it.
 */
#include "app/win32/accessible.h"

#include <commctrl.h>

#include <map>

namespace morvel::win32 {
namespace {

// The length is passed along, so a NUL inside the text does not cut it short. The caller owns the
// string; null means that the allocation failed.
BSTR bstr(const std::u16string& text) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// A text answer: S_FALSE and no text for an empty one, as the system's
// objects answer.
HRESULT textAnswer(const std::u16string& text, BSTR* out) {
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = bstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The control is asked before answerAccessibleQueries puts this object in front of it, so the
// query reaches the control's own handler and not this wrapper.
ControlAccessible::ControlAccessible(HWND window, AccessibleLook look) : window_(window), look_(std::move(look)) {
    // A control with an object of its own (the rich edit has one on
    // Windows) keeps it underneath; the others get the system's.
    const LRESULT own = SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    // Zero means that the control has no object and a negative result is an error code; only a
    // positive one can be turned into an interface pointer.
    if (own > 0 &&
        SUCCEEDED(ObjectFromLresult(own, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&system_))) && system_)
        return;
    system_ = nullptr;
    const HRESULT made =
        CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&system_));
    // Throwing here means that a finished object has something to forward to until detach.
    if (FAILED(made) || !system_) throw Error(static_cast<std::int32_t>(made), u"oleacc", u"No accessible object");
}

ControlAccessible::~ControlAccessible() { detach(); }

// Runs both at removal and from the destructor, so it must stand being called twice; the null
// check and the reset see to that. Dropping the rows as well keeps a client's late call from
// reaching row data that may have gone with the window.
void ControlAccessible::detach() {
    if (system_) system_->Release();
    system_ = nullptr;
    look_.rows = nullptr;
}

// The message's wParam has to be handed on unchanged, since LresultFromObject needs it to prepare
// the object for the asking process. A result of 0 tells the asker that there is no object.
LRESULT ControlAccessible::answer(WPARAM wParam) {
    if (gone()) return 0;
    return LresultFromObject(__uuidof(IAccessible), wParam, this);
}

HRESULT ControlAccessible::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all three.
    // The reference added here belongs to the caller, who must release it.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ControlAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG ControlAccessible::Release() {
    // The count is kept in a local because the object may be deleted before the return, and no
    // member may be read after that.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// No type information is offered and the late-bound calls below are refused, so clients have to
// call the IAccessible methods directly.
HRESULT ControlAccessible::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
HRESULT ControlAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT ControlAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT ControlAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// Asked of the list box on each call, so the count follows rows being added and removed. Without
// rows in the look the control is not treated as a list and the count is 0.
std::int32_t ControlAccessible::rowCount() const {
    if (!look_.rows) return 0;
    const LRESULT count = SendMessageW(window_, LB_GETCOUNT, 0, 0);
    return count == LB_ERR ? 0 : static_cast<std::int32_t>(count);
}

// Turns a child id into a row index: ids start at 1, rows at 0. -1 stands for the control itself
// and -2 for anything that names no row. In a list of three, id 1 gives 0, id 3 gives 2 and id 4
// gives -2. The other methods branch on this result, so a control without rows never takes their
// row paths.
std::int32_t ControlAccessible::rowOf(const VARIANT& child) const {
    if (child.vt != VT_I4) return -2;
    if (child.lVal == CHILDID_SELF) return -1;
    if (!look_.rows || child.lVal < 1 || child.lVal > rowCount()) return -2;
    return static_cast<std::int32_t>(child.lVal - 1);
}

HRESULT ControlAccessible::get_accParent(IDispatch** parent) {
    if (gone()) return RPC_E_DISCONNECTED;
    return system_->get_accParent(parent);
}

HRESULT ControlAccessible::get_accChildCount(LONG* count) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!look_.rows) return system_->get_accChildCount(count);
    if (!count) return E_POINTER;
    *count = rowCount();
    return S_OK;
}

// Asking for the control itself is an invalid argument here, just like an id beyond the last row.
HRESULT ControlAccessible::get_accChild(VARIANT child, IDispatch** object) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!look_.rows) return system_->get_accChild(child, object);
    if (!object) return E_POINTER;
    *object = nullptr;
    // A row is a simple element of the list, not an object of its own.
    return rowOf(child) >= 0 ? S_FALSE : E_INVALIDARG;
}

HRESULT ControlAccessible::get_accName(VARIANT child, BSTR* name) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!name) return E_POINTER;
    // A row's text comes from the look's rows. The control's own name replaces the system's only
    // when the look has one, and an id that names no row is left to the wrapped object to judge.
    const std::int32_t row = rowOf(child);
    if (row >= 0) return textAnswer(look_.rows->name(row), name);
    if (row == -1 && !look_.name.empty()) return textAnswer(look_.name, name);
    return system_->get_accName(child, name);
}

HRESULT ControlAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!value) return E_POINTER;
    if (rowOf(child) >= 0) {
        *value = nullptr;
        return S_FALSE;
    }
    return system_->get_accValue(child, value);
}

HRESULT ControlAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!description) return E_POINTER;
    const std::int32_t row = rowOf(child);
    if (row >= 0) return textAnswer(look_.rows->description(row), description);
    if (row == -1 && !look_.description.empty()) return textAnswer(look_.description, description);
    return system_->get_accDescription(child, description);
}

HRESULT ControlAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!role) return E_POINTER;
    const std::int32_t row = rowOf(child);
    // For the control itself an explicit role wins, then the list role if there are rows; with
    // neither, the wrapped object decides.
    if (row >= 0 || (row == -1 && (look_.role || look_.rows))) {
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = row >= 0 ? ROLE_SYSTEM_LISTITEM : look_.role ? look_.role : ROLE_SYSTEM_LIST;
        return S_OK;
    }
    return system_->get_accRole(child, role);
}

HRESULT ControlAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!state) return E_POINTER;
    const std::int32_t row = rowOf(child);
    if (row >= 0) {
        LONG s = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_MULTISELECTABLE |
                 STATE_SYSTEM_EXTSELECTABLE;
        // LB_GETSEL gives 0 for an unselected row and a negative LB_ERR on failure, so only a
        // positive answer sets the flag.
        if (SendMessageW(window_, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0) s |= STATE_SYSTEM_SELECTED;
        // Focused only while the list itself has the keyboard focus.
        if (GetFocus() == window_ && SendMessageW(window_, LB_GETCARETINDEX, 0, 0) == row) s |= STATE_SYSTEM_FOCUSED;
        // Both rectangles are in client coordinates, and a bottom edge lies just outside its
        // rectangle. With a client height of 100, a row from 100 to 116 is off screen while one
        // from 90 to 106 still counts as visible.
        RECT item{}, client{};
        GetClientRect(window_, &client);
        if (SendMessageW(window_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) ==
                LB_ERR ||
            item.top >= client.bottom || item.bottom <= client.top)
            s |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        VariantInit(state);
        state->vt = VT_I4;
        state->lVal = s;
        return S_OK;
    }
    const HRESULT got = system_->get_accState(child, state);
    // The look can only add flags to the control's state, not clear any, and only when the state
    // came back as a number.
    if (SUCCEEDED(got) && row == -1 && state->vt == VT_I4) state->lVal |= look_.addedState;
    return got;
}

HRESULT ControlAccessible::get_accHelp(VARIANT child, BSTR* help) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!help) return E_POINTER;
    if (rowOf(child) >= 0) return textAnswer({}, help);
    return system_->get_accHelp(child, help);
}

// The topic pointer may be null for a row, but the file pointer may not.
HRESULT ControlAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!file) return E_POINTER;
    if (rowOf(child) >= 0) {
        *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    return system_->get_accHelpTopic(file, child, topic);
}

HRESULT ControlAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!shortcut) return E_POINTER;
    if (rowOf(child) >= 0) return textAnswer({}, shortcut);
    return system_->get_accKeyboardShortcut(child, shortcut);
}

HRESULT ControlAccessible::get_accFocus(VARIANT* child) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!look_.rows) return system_->get_accFocus(child);
    if (!child) return E_POINTER;
    VariantInit(child);
    // The variant stays empty here, which says that nothing inside this control has the focus.
    if (GetFocus() != window_) return S_FALSE;
    const LRESULT caret = SendMessageW(window_, LB_GETCARETINDEX, 0, 0);
    child->vt = VT_I4;
    // A caret at row 4 is answered as id 5. When the caret names no existing row, as in an empty
    // list, the list itself is reported as focused.
    child->lVal = caret == LB_ERR || caret >= rowCount() ? CHILDID_SELF : static_cast<LONG>(caret + 1);
    return S_OK;
}

HRESULT ControlAccessible::get_accSelection(VARIANT* children) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!look_.rows) return system_->get_accSelection(children);
    if (!children) return E_POINTER;
    VariantInit(children);
    // One selected row is its id; several are left to the system's object.
    if (SendMessageW(window_, LB_GETSELCOUNT, 0, 0) != 1) return S_FALSE;
    // Room for one index is enough, because the count was just found to be exactly 1. Row 3 is
    // answered as id 4.
    INT row = -1;
    SendMessageW(window_, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&row));
    children->vt = VT_I4;
    children->lVal = row + 1;
    return S_OK;
}

HRESULT ControlAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!action) return E_POINTER;
    if (rowOf(child) >= 0) return textAnswer({}, action);
    return system_->get_accDefaultAction(child, action);
}

// Ids that name no row, the control's own among them, go to the wrapped object. For a row the
// order matters: taking the selection first clears every row, which the -1 stands for, and then
// selects this one; the other way round the row would be cleared too.
HRESULT ControlAccessible::accSelect(long flags, VARIANT child) {
    if (gone()) return RPC_E_DISCONNECTED;
    const std::int32_t row = rowOf(child);
    if (row < 0) return system_->accSelect(flags, child);
    if (flags & SELFLAG_TAKEFOCUS) SetFocus(window_);
    if (flags & SELFLAG_TAKESELECTION) SendMessageW(window_, LB_SETSEL, FALSE, -1);
    if (flags & (SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION))
        SendMessageW(window_, LB_SETSEL, TRUE, static_cast<LPARAM>(row));
    if (flags & SELFLAG_REMOVESELECTION) SendMessageW(window_, LB_SETSEL, FALSE, static_cast<LPARAM>(row));
    return S_OK;
}

HRESULT ControlAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (gone()) return RPC_E_DISCONNECTED;
    const std::int32_t row = rowOf(child);
    if (row < 0) return system_->accLocation(left, top, width, height, child);
    if (!left || !top || !width || !height) return E_POINTER;
    RECT item{};
    if (SendMessageW(window_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return E_FAIL;
    // The item rectangle is relative to the list, while callers expect screen coordinates. Its two
    // corners are converted as two points, before the width and height are taken.
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&item), 2);
    *left = item.left;
    *top = item.top;
    *width = item.right - item.left;
    *height = item.bottom - item.top;
    return S_OK;
}

HRESULT ControlAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!look_.rows) return system_->accNavigate(direction, start, end);
    if (!end) return E_POINTER;
    const std::int32_t row = rowOf(start), count = rowCount();
    // Holds the id to answer, not the row index, with 0 for nowhere to go. From row 1 of three,
    // whose id is 2, next gives row + 2 = 3 and previous gives row = 1; next from the last row
    // gives 0 and so S_FALSE. Moves from the list to its siblings go to the wrapped object.
    LONG to = 0;
    if (row == -1 && (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD)) {
        to = count == 0 ? 0 : direction == NAVDIR_FIRSTCHILD ? 1 : count;
    } else if (row >= 0 && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)) {
        to = row + 1 < count ? row + 2 : 0;
    } else if (row >= 0 && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)) {
        to = row > 0 ? row : 0;
    } else if (row == -1) {
        return system_->accNavigate(direction, start, end);
    }
    VariantInit(end);
    if (to == 0) return S_FALSE;
    end->vt = VT_I4;
    end->lVal = to;
    return S_OK;
}

HRESULT ControlAccessible::accHitTest(long left, long top, VARIANT* child) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (!look_.rows) return system_->accHitTest(left, top, child);
    if (!child) return E_POINTER;
    VariantInit(child);
    POINT at{left, top};
    RECT client{};
    GetClientRect(window_, &client);
    ScreenToClient(window_, &at);
    // Points on the frame or a scroll bar lie outside the client area and belong to the wrapped
    // object. It gets the original screen coordinates, since the conversion changed only the copy.
    if (!PtInRect(&client, at)) return system_->accHitTest(left, top, child);
    const LRESULT hit = SendMessageW(window_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
    child->vt = VT_I4;
    // The low word is the nearest row and counts only when the high word is 0. The comparison with
    // the row count keeps an empty list from naming a row; such a point is on the list itself.
    child->lVal = HIWORD(hit) == 0 && LOWORD(hit) < rowCount() ? LOWORD(hit) + 1 : CHILDID_SELF;
    return S_OK;
}

HRESULT ControlAccessible::accDoDefaultAction(VARIANT child) {
    if (gone()) return RPC_E_DISCONNECTED;
    // Matches get_accDefaultAction, which gives no action text for a row.
    if (rowOf(child) >= 0) return DISP_E_MEMBERNOTFOUND;
    return system_->accDoDefaultAction(child);
}

HRESULT ControlAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT ControlAccessible::put_accValue(VARIANT child, BSTR value) {
    if (gone()) return RPC_E_DISCONNECTED;
    if (rowOf(child) >= 0) return E_NOTIMPL;
    return system_->put_accValue(child, value);
}

namespace {

// The object comes in as the subclass's reference data and stays alive through the reference taken
// at installation. The id is compared as 32 bits because OBJID_CLIENT is negative and lParam may
// arrive without its sign extended. Queries for other parts, such as scroll bars, pass through.
LRESULT CALLBACK accessibleProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT)
        return reinterpret_cast<ControlAccessible*>(data)->answer(wParam);
    return DefSubclassProc(control, message, wParam, lParam);
}

// Identifies the subclass together with the procedure, so installing and removing must use the
// same pair.
constexpr UINT_PTR kSubclassId = 0xACC;

// The object of each control that answers with one, for its removal (the
// window's one thread alone touches it).
std::map<HWND, ControlAccessible*>& answering() {
    static std::map<HWND, ControlAccessible*> objects;
    return objects;
}

}  // namespace

void answerAccessibleQueries(HWND control, ControlAccessible* object) {
    // Taken before the subclass is installed, because from then on the procedure uses the bare
    // pointer. If installing fails the reference is given back, no entry is made and the control
    // keeps answering as before.
    object->AddRef();
    if (!SetWindowSubclass(control, &accessibleProc, kSubclassId, reinterpret_cast<DWORD_PTR>(object))) {
        object->Release();
        return;
    }
    answering()[control] = object;
}

// Does nothing for a control without an entry, so a second call is harmless. The subclass goes
// before the detach, so that no new query reaches a detached object, and the release comes last
// because it may delete the object. A client that still holds a reference then gets
// RPC_E_DISCONNECTED from methods that check gone().
void stopAnsweringAccessibleQueries(HWND control) {
    const auto found = answering().find(control);
    if (found == answering().end()) return;
    ControlAccessible* object = found->second;
    answering().erase(found);
    RemoveWindowSubclass(control, &accessibleProc, kSubclassId);
    object->detach();
    object->Release();
}

}  // namespace morvel::win32
