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

// The full names held by a drop handle, in their order.
std::vector<std::u16string> droppedNames(HDROP drop);

// Accepts data that carries a file list and hands the names over on the
// drop; anything else is refused while it is dragged over.
class FileDropTarget final : public IDropTarget {
public:
    explicit FileDropTarget(DropHandler handler);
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

    LONG references_ = 1;
    bool accepting_ = false;
    DropHandler handler_;
};

}  // namespace morvel::win32
