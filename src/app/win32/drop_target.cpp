/*
 * Turns a shell drag into a list of file names for a handler. DragEnter notes whether the data
 * holds files, DragOver combines that note with the place under the pointer, and DragLeave or Drop
 * clears it. Drop asks the data object again for the list itself, copies the names through
 * droppedNames and then calls the handler. The object lives by its COM reference count.
 */
#include "app/win32/drop_target.h"

#include <utility>

namespace morvel::win32 {

std::vector<std::u16string> droppedNames(HDROP drop) {
    std::vector<std::u16string> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    names.reserve(count);
    // The first query gives the length without the NUL and the second needs room for it. An
    // 8-character name gets a 9-character buffer, 8 are copied, and resize drops the spare one.
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(copied);
        names.push_back(fromWide(name));
    }
    return names;
}

FileDropTarget::FileDropTarget(DropHandler handler, DropPlace place)
    : handler_(std::move(handler)), place_(std::move(place)) {}

HRESULT FileDropTarget::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FileDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

// The count starts at 1 for the creator, who must release that reference too. The local copy is
// returned because the members are gone after the delete.
ULONG FileDropTarget::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// Only asks whether the format is on offer; no data is transferred while the drag goes on.
bool FileDropTarget::holdsFiles(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data && data->QueryGetData(&format) == S_OK;
}

DWORD FileDropTarget::effectAt(POINTL at) const {
    return holdsFiles_ && place_(POINT{at.x, at.y}) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
    // DragOver receives no data object, so the answer is kept for it here.
    holdsFiles_ = holdsFiles(data);
    if (effect) *effect = effectAt(at);
    return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL at, DWORD* effect) {
    if (effect) *effect = effectAt(at);
    return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
    holdsFiles_ = false;
    return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
    holdsFiles_ = false;
    // Set before the checks, so that each early return reports that nothing was taken.
    if (effect) *effect = DROPEFFECT_NONE;
    if (!data) return E_INVALIDARG;
    if (!place_(POINT{at.x, at.y})) return S_OK;  // let go elsewhere: nothing taken
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) return S_OK;  // nothing this program takes
    std::vector<std::u16string> names;
    if (void* locked = GlobalLock(medium.hGlobal)) {
        names = droppedNames(static_cast<HDROP>(locked));
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    if (effect) *effect = DROPEFFECT_COPY;
    // The names are copied out first: the handler may run for long (a
    // folder walk) and the source must not wait on a locked medium.
    if (handler_) handler_(names);
    return S_OK;
}

}  // namespace morvel::win32
