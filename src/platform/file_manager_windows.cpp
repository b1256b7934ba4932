#include "platform/file_manager.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/codepage.h"
#include "platform/windows_error_text.h"

namespace morvel::platform {

std::optional<std::u16string> showInFileManager(std::u16string_view file) {
    // The shell is handed the name as an item, not on a command line, so
    // nothing in the name can change what is started.
    const std::u16string name(file);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(reinterpret_cast<const wchar_t*>(name.c_str()));
    HRESULT shown = item ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (item) {
        shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ILFree(item);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    if (SUCCEEDED(shown)) return std::nullopt;
    return u"Cannot open Explorer: " + fromAnsi(systemMessage(static_cast<DWORD>(shown)));
}

}  // namespace morvel::platform
