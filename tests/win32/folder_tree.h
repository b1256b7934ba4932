#pragma once
// The tree of folders in the shell's folder browser, walked as the user
// walks it: by the names it shows, opening one folder after another.
//
// By names, not by path: asked for a path (BFFM_SETSELECTION), Wine's
// browser matches each step by the folder's time of last change as well,
// as the tree read it when it filled that folder; once a folder on the way
// has changed since (the shared temporary folder does, whenever another
// program makes or removes a folder in it), the path is never found again.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>
#include <vector>

namespace morvel::testing {

// The names a tree of folders shows on the way from the desktop to path:
// the computer, the drive, then each folder. Empty when the shell does not
// know the path.
inline std::vector<std::wstring> shellNamesTo(const std::wstring& path) {
    std::vector<std::wstring> names;
    PIDLIST_ABSOLUTE full = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &full, 0, nullptr))) return names;
    IShellFolder* folder = nullptr;
    if (FAILED(SHGetDesktopFolder(&folder))) folder = nullptr;
    for (LPCITEMIDLIST at = full; folder && at->mkid.cb;
         at = reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(at) + at->mkid.cb)) {
        PITEMID_CHILD step = ILCloneFirst(at);
        STRRET name{};
        wchar_t text[MAX_PATH] = {};
        if (SUCCEEDED(folder->GetDisplayNameOf(step, SHGDN_NORMAL, &name))) StrRetToBufW(&name, step, text, MAX_PATH);
        names.push_back(text);
        IShellFolder* inner = nullptr;
        if (FAILED(folder->BindToObject(step, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&inner))))
            inner = nullptr;
        folder->Release();
        folder = inner;
        ILFree(step);
    }
    if (folder) folder->Release();
    CoTaskMemFree(full);
    return names;
}

inline std::wstring itemText(HWND tree, HTREEITEM item) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = MAX_PATH;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return {};
    return text;
}

// Opens the tree from its top item (the desktop) folder by folder along
// names, as the user does with each folder's +, which has the browser fill
// that folder, and gives the item of the last name; none when a name is
// not among the items of its folder.
inline HTREEITEM openTreeTo(HWND tree, const std::vector<std::wstring>& names) {
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (const std::wstring& name : names) {
        if (!item) return nullptr;
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        auto child =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        while (child && itemText(tree, child) != name)
            child = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
        item = child;
    }
    return item;
}

}  // namespace morvel::testing
