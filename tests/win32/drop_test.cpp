// Files and folders dropped on the list: through the list's OLE drop target
// with a CF_HDROP medium, and as WM_DROPFILES.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

// A DROPFILES block with wide names, as the shell hands it over, let go at
// a point of the receiving window's client area.
HGLOBAL dropHandle(const std::vector<std::u16string>& names, POINT at = {}) {
    // Every name is closed by its own NUL and one more NUL ends the whole list, so {"a", "bc"}
    // becomes a, 0, b, c, 0, 0. The reader of the block finds the end by that empty last name,
    // there being no count in it.
    std::u16string list;
    for (const auto& name : names) {
        list += name;
        list += u'\0';
    }
    list += u'\0';
    // The NULs are already counted in list.size(): the six units of {"a", "bc"} take 12 bytes
    // after the header.
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(char16_t);
    // GHND gives a movable block filled with zeros. The field not set below, fNC, therefore stays
    // FALSE, which marks pt as a point of the client area.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // An offset in bytes from the start of the block. The memcpy below has to put the names at
    // this same offset.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = at;
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(char16_t));
    GlobalUnlock(memory);
    // The handle goes out unlocked, and its ownership with it: nothing in these tests frees it, so
    // the receiver of the medium or of the message has to.
    return memory;
}

// Data that offers one format, CF_HDROP, as the shell's data object does.
class FileListData final : public IDataObject {
public:
    explicit FileListData(std::vector<std::u16string> names) : names_(std::move(names)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            // A pointer handed out by QueryInterface carries a reference of its own, which the
            // caller gives back with Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the test's stack

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Asking QueryGetData keeps the two answers the same: a format it refuses is never
        // rendered here, and medium is then left untouched.
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        // Each call builds a new block, so a target that fetches the data both on entering and on
        // dropping can free each medium without spoiling the other.
        medium->hGlobal = dropHandle(names_);
        // With no object named here, ReleaseStgMedium frees hGlobal itself, which makes the
        // receiver the owner of the block.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // tymed is a set of bits, so a request that takes a global handle among other media is
        // accepted as well. A null format is refused before it is read.
        return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // The output is cleared even though the call fails, so a caller that looks at ptd finds no
        // device description to free.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::u16string> names_;
    // Starts at one for the test's own hold on the object; balanced AddRef and Release calls bring
    // it back to one.
    ULONG references_ = 1;
};

// Reads the rows in the order the list holds them, which lets a test check what came first before
// it sorts. An empty list gives an empty vector.
std::vector<std::u16string> rows(const controls::ListBox& list) {
    std::vector<std::u16string> out;
    for (std::int32_t i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
    return out;
}

// Screen points over the list and over its frame's caption, above the list.
POINTL overTheList(const win32::MainWindow& w) {
    // GetWindowRect answers in screen pixels, which is also what the drop target's methods take. A
    // list from (100, 200) to (300, 400) gives its centre, (200, 300).
    RECT r{};
    GetWindowRect(w.widgets().lstFiles, &r);
    return POINTL{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
POINTL overTheCaption(const win32::MainWindow& w) {
    RECT frame{}, list{};
    GetWindowRect(w.widgets().Frame1, &frame);
    GetWindowRect(w.widgets().lstFiles, &list);
    // Halfway between the top of the frame and the top of the list: with tops at 100 and 124 the
    // point lies at 112, inside the frame but not in the list.
    return POINTL{list.left + 20, (frame.top + list.top) / 2};
}

// Adds to the window fixture a small tree on disk: one program at the top of a folder, one in a
// folder below it, and one library outside the tree. Paths are built from the fixture's own
// folder.
class DropTest : public WindowTest {
protected:
    void makeTree() {
        // CreateDirectoryA makes only the last folder of a path, so the outer folder has to come
        // before sub, and both before the files that go into them.
        CreateDirectoryA((folder / "tree").c_str(), nullptr);
        CreateDirectoryA((folder / "tree\\sub").c_str(), nullptr);
        folder.file("tree\\a.exe");
        folder.file("tree\\sub\\b.exe");
        folder.file("single.dll");
    }
    // Gives the UTF-16 form of a path in the fixture's folder, the form in which dropped names and
    // list rows are compared.
    std::u16string path(const std::string& rel) const { return platform::fromAnsi(folder / rel); }
};

// Drops one file and one folder in a single drag, once for each state of the subfolder check box.
// The file's row is expected either way; the box decides whether sub\b.exe joins tree\a.exe.
TEST_F(DropTest, OleDropOfFilesAndAFolderTree) {
    struct DropCase {
        const char* name;
        std::int16_t subfolders;
        std::vector<std::string> expected;
    };
    const DropCase cases[] = {
        {"without subfolders", 0, {"single.dll", "tree\\a.exe"}},
        {"with subfolders", 1, {"single.dll", "tree\\a.exe", "tree\\sub\\b.exe"}},
    };
    makeTree();
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        win32::MainWindow& w = makeWindow();
        // Set before the drag starts, since the drop reads the tree according to this box.
        w.controls().chkSubfolders.setValue(c.subfolders);
        FileListData data({path("single.dll"), path("tree")});
        IDropTarget* target = w.dropTarget();
        ASSERT_NE(target, nullptr);
        // On the way in, effect holds what the source allows, and on the way out what the target
        // chose. All three are offered here to see the target narrow them to a copy.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, overTheList(w), &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        effect = DROPEFFECT_COPY;
        // The key state is 0 because the button has been let go by the time of the drop, while
        // DragEnter above still had MK_LBUTTON.
        ASSERT_EQ(target->Drop(&data, 0, overTheList(w), &effect), S_OK);
        std::vector<std::u16string> expected;
        for (const std::string& rel : c.expected) expected.push_back(path(rel));
        std::vector<std::u16string> got = rows(w.controls().lstFiles);
        // Has to be checked before the sorts below, which lose the order of arrival.
        EXPECT_EQ(got.front(), expected.front()) << "the dropped file comes first";
        // Both sides are sorted because the order in which a folder's files are found is not part
        // of what is tested.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        // Ends this case's window before the next round makes its own, so that rows of one case
        // cannot count in the other. The reference w must not be used after this.
        window.reset();
    }
}

// A refusal shows in the effect and in the empty list, not in the return value: each call to the
// target is expected to give S_OK.
TEST_F(DropTest, DataWithoutFilesIsRefused) {
    win32::MainWindow& w = makeWindow();
    class NoFiles final : public IDataObject {
    public:
        // Refuses even IUnknown, so the target has to work with the IDataObject pointer it is
        // given.
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        // Fetching fails just as asking does, so the data is refused whether the target queries
        // first or goes straight to GetData.
        HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
        HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
        HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    } data;
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(w.dropTarget()->DragEnter(&data, MK_LBUTTON, overTheList(w), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(w.dropTarget()->DragLeave(), S_OK);
    effect = DROPEFFECT_COPY;
    // This drop follows a DragLeave with no DragEnter in between; it still has to succeed and add
    // no row.
    EXPECT_EQ(w.dropTarget()->Drop(&data, 0, overTheList(w), &effect), S_OK);
    EXPECT_EQ(w.controls().lstFiles.listCount(), 0);
}

// The frame lies above the list and takes its drops; only those let go
// over the list are the list's, as for a drop on the list itself.
TEST_F(DropTest, OleDropTakenOverTheListOnly) {
    makeTree();
    win32::MainWindow& w = makeWindow();
    FileListData data({path("single.dll")});
    IDropTarget* target = w.dropTarget();
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, overTheCaption(w), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "entering over the caption";
    // The previous call wrote its answer here. Without the reset, the next call would be told that
    // the source allows nothing.
    effect = DROPEFFECT_COPY;
    // DragOver is given no data object, so the target has to remember from DragEnter that the data
    // holds files, although that call was answered with NONE because of its place.
    ASSERT_EQ(target->DragOver(MK_LBUTTON, overTheList(w), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << "moved on over the list";
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, overTheCaption(w), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "back over the caption";
    effect = DROPEFFECT_COPY;
    // Let go where the last DragOver was refused; both the effect and the untouched list are
    // checked.
    ASSERT_EQ(target->Drop(&data, 0, overTheCaption(w), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(w.controls().lstFiles.listCount(), 0) << "let go over the caption";
}

// The list, and its frame above it, both with WS_EX_ACCEPTFILES.
struct Taker {
    const char* name;
    // Names a field rather than a window, since the handles exist only once a test has made its
    // window.
    HWND win32::WindowControls::*window;
};
constexpr Taker kTakers[] = {{"lstFiles", &win32::WindowControls::lstFiles},
                             {"Frame1", &win32::WindowControls::Frame1}};

// Sends the same file as a message to each receiver, with the point inside the block deciding
// whether it is taken. The frame is tried with both points, so the receiver alone cannot explain
// the outcome.
TEST_F(DropTest, DropFilesMessageReachesTheSameIntake) {
    struct DropCase {
        const char* where;
        HWND win32::WindowControls::*receiver;
        // A function rather than a point, because the place on the screen is known only after the
        // case's window is made.
        POINTL (*at)(const win32::MainWindow&);
        bool taken;
    };
    const DropCase cases[] = {
        {"on the list", &win32::WindowControls::lstFiles, overTheList, true},
        {"on the frame over the list", &win32::WindowControls::Frame1, overTheList, true},
        {"on the frame's caption", &win32::WindowControls::Frame1, overTheCaption, false},
    };
    makeTree();
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.where);
        win32::MainWindow& w = makeWindow();
        HWND receiver = w.widgets().*c.receiver;
        const POINTL screen = c.at(w);
        POINT client{screen.x, screen.y};
        // The block holds a point of the receiver's client area, so one screen point gives
        // different values for the two receivers. With (200, 300) on the screen, a client area
        // starting at (100, 100) gets (100, 200), and one starting at (108, 124) gets (92, 176).
        ScreenToClient(receiver, &client);
        // SendMessageW returns only when the window has handled the message, so the rows can be
        // read straight after it.
        SendMessageW(receiver, WM_DROPFILES, reinterpret_cast<WPARAM>(dropHandle({path("single.dll")}, client)), 0);
        EXPECT_EQ(rows(w.controls().lstFiles),
                  c.taken ? std::vector<std::u16string>{path("single.dll")} : std::vector<std::u16string>{});
        window.reset();
    }
}

TEST_F(DropTest, TheListAndItsFrameAreRegisteredForDrops) {
    win32::MainWindow& w = makeWindow();
    for (const Taker& t : kTakers) {
        SCOPED_TRACE(t.name);
        // A second registration fails while ours is in place.
        EXPECT_EQ(RegisterDragDrop(w.widgets().*t.window, w.dropTarget()), DRAGDROP_E_ALREADYREGISTERED);
        // This style has the shell offer WM_DROPFILES to the window; the registration above serves
        // OLE drags. Both are needed on both windows.
        EXPECT_TRUE(GetWindowLongPtrW(w.widgets().*t.window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    }
}

}  // namespace
}  // namespace morvel::testing
