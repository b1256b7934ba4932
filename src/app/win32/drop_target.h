#pragma once
// Files dropped from the shell: an OLE drop target that takes CF_HDROP, and
// the same list read from a WM_DROPFILES handle for drops that arrive that
// way.
#include <ole2.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "app/win32/win32_api.h"

namespace morvel::win32 {

using DropHandler = std::function<void(const std::vector<std::u16string>& fileNames)>;
// Whether a drop at this screen point is taken.
using DropPlace = std::function<bool(POINT screen)>;

// The full names held by a drop handle, in their order.
std::vector<std::u16string> droppedNames(HDROP drop);

// Accepts data that carries a file list where `place` says so and hands
// the names over on the drop; anything else is refused while it is dragged
// over.
class FileDropTarget final : public IDropTarget {
public:
    FileDropTarget(DropHandler handler, DropPlace place);
    virtual ~FileDropTarget() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

private:
    static bool holdsFiles(IDataObject* data);

    DWORD effectAt(POINTL at) const;

    LONG references_ = 1;
    bool holdsFiles_ = false;  // what is dragged, from its entry on
    DropHandler handler_;
    DropPlace place_;
};

}  // namespace morvel::win32
