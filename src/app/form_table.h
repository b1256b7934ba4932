#pragma once
// The main window's controls as drawn: one table that both windows are
// built from, so that a control's name, place, caption, keyboard order or
// list changes here and nowhere else. The toolkits only map each kind to a
// widget and twips to pixels.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace morvel::form {

enum class Kind {
    Frame,         // a titled group box holding other controls
    ListBox,       // unsorted; the user may select several rows
    TextBox,       // one line; the user can select and copy but not type
    PushButton,
    CheckBox,      // with the grey third state the program can set
    OptionButton,  // all of one frame form one group
    Label,
    ComboBox,      // editable: a text field with a drop-down list
    RichTextBox,   // the log
};

// Twips, 1/1440 inch; the window was drawn in them.
struct Twips {
    int left, top, width, height;
};

// 15 twips make one pixel at 96 dots per inch.
constexpr int pixels(int twips) { return twips / 15; }

// Twips as pixels at dpi dots per inch, to the nearest pixel.
constexpr int pixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

struct PixelRect {
    int left, top, width, height;
};

// A place at dpi dots per inch. The edges are rounded, not the sizes, so
// that controls whose edges meet in twips still meet in pixels.
constexpr PixelRect pixels(const Twips& at, int dpi) {
    const int left = pixels(at.left, dpi), top = pixels(at.top, dpi);
    return {left, top, pixels(at.left + at.width, dpi) - left, pixels(at.top + at.height, dpi) - top};
}

struct Control {
    std::u16string_view name;
    Kind kind;
    std::u16string_view parent;  // a frame's name, or empty for the window's client area
    Twips place;                 // relative to the parent
    std::u16string_view caption;
    int tabIndex;  // frames and labels hold a place in the order but take no focus
    std::span<const std::u16string_view> entries;  // a combo box's list, first entry index 0
};

inline constexpr std::u16string_view kCaption = u"Morvel";
inline constexpr int kClientWidth = 9735;
inline constexpr int kClientHeight = 10095;

inline constexpr std::array<std::u16string_view, 11> kCompressionEntries = {
    u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"Best", u"Brute (very slow!)"};
inline constexpr std::array<std::u16string_view, 4> kSilenceEntries = {
    u"None (display all output)", u"Warning (Silence warnings)", u"Error (Silence errors)",
    u"Output (Silence all output)"};

// The file list's context menu, top to bottom; an empty text is a
// separator. "Packers at once" opens a submenu.
enum ListMenuEntry {
    kListRemove,
    kListClear,
    kListAddFiles,
    kListAddFolder,
    kListFilesEnd,
    kListRestore,
    kListOpenFolder,
    kListFileEnd,
    kListPackerOptions,
    kListPackers,
};
inline constexpr std::array<std::u16string_view, 10> kListMenu = {
    u"Remove",        u"Clear list", u"Add files\u2026", u"Add folder\u2026", u"", u"Restore from backup",
    u"Open containing folder", u"", u"Packer options\u2026", u"Packers at once"};

// The dialog of "Packer options…": its title, and the note under its line.
inline constexpr std::u16string_view kPackerOptionsTitle = u"Packer options";
inline constexpr std::u16string_view kPackerOptionsNote =
    u"Passed to the packer after the level and silence switches, before each file's name. Blanks separate "
    u"options, double quotes group words, \\\" is a quote.";

// The "Packers at once" submenu: these counts, then one packer per core,
// shown as "One per core (N)" with N the cores the program may use now.
inline constexpr std::array<std::int32_t, 4> kPackersCounts = {1, 2, 4, 8};
inline constexpr std::u16string_view kPackersPerCore = u"One per core";

// The log's context menu, top to bottom; a separator before "Clear log".
enum LogMenuEntry { kLogCopy, kLogSelectAll, kLogClear, kLogSaveAs };
inline constexpr std::array<std::u16string_view, 4> kLogMenu = {u"Copy", u"Select all", u"Clear log",
                                                                u"Save log as\u2026"};

// What a screen reader speaks for the controls whose caption says
// nothing of them, and the title of the dialog that chooses the packer.
inline constexpr std::u16string_view kFileListName = u"File list";
inline constexpr std::u16string_view kLogName = u"Log";
inline constexpr std::u16string_view kBrowseName = u"Choose the packer\u2026";
inline constexpr std::u16string_view kBrowseDialogTitle = u"Choose the packer";

// The option button selected when the window is created.
inline constexpr std::u16string_view kInitialOption = u"optCompress";

// Top to bottom, frame by frame. The file-open dialog has no place in the
// window and is not listed.
inline constexpr std::array<Control, 19> kControls = {{
    {u"Frame1", Kind::Frame, u"", {120, 120, 9495, 2655}, u"File List - Drag and drop files here", 0, {}},
    {u"lstFiles", Kind::ListBox, u"Frame1", {120, 360, 9255, 2205}, u"", 1, {}},
    {u"Frame2", Kind::Frame, u"", {120, 2880, 9495, 735}, u"UPX Executable", 2, {}},
    {u"txtUPXSource", Kind::TextBox, u"Frame2", {120, 360, 8895, 285}, u"", 3, {}},
    {u"cmdUPXSourceBrowse", Kind::PushButton, u"Frame2", {9120, 360, 255, 255}, u"...", 4, {}},
    {u"Frame3", Kind::Frame, u"", {120, 3720, 9495, 3015}, u"Extras", 6, {}},
    {u"chkSubfolders", Kind::CheckBox, u"Frame3", {120, 360, 9255, 255},
     u"Search subfolders when drag-dropping to the files list", 7, {}},
    {u"chkPortable", Kind::CheckBox, u"Frame3", {120, 720, 9255, 255},
     u"Enable \"Portable\" mode (the program will use relative paths for the upx.exe)", 8, {}},
    {u"chkBackups", Kind::CheckBox, u"Frame3", {120, 1080, 9255, 255}, u"Make backups", 10, {}},
    {u"optCompress", Kind::OptionButton, u"Frame3", {120, 1440, 2175, 255}, u"Compress Files", 11, {}},
    {u"optTest", Kind::OptionButton, u"Frame3", {2400, 1440, 2175, 255}, u"Test Files", 18, {}},
    {u"optDecompress", Kind::OptionButton, u"Frame3", {120, 1800, 2175, 255}, u"Decompress Files", 12, {}},
    {u"optList", Kind::OptionButton, u"Frame3", {2400, 1800, 2175, 255}, u"List Information", 17, {}},
    {u"Label1", Kind::Label, u"Frame3", {120, 2280, 1575, 255}, u"Compression Level:", 13, {}},
    {u"Label2", Kind::Label, u"Frame3", {2640, 2280, 1575, 255}, u"Silence Level", 14, {}},
    {u"cboCompression", Kind::ComboBox, u"Frame3", {120, 2520, 1935, 315}, u"", 16, kCompressionEntries},
    {u"cboSilence", Kind::ComboBox, u"Frame3", {2640, 2520, 2415, 315}, u"", 15, kSilenceEntries},
    {u"cmdCompress", Kind::PushButton, u"", {240, 6960, 9255, 375}, u"Compress", 5, {}},
    {u"rtbLog", Kind::RichTextBox, u"", {0, 7560, 9735, 2535}, u"", 9, {}},
}};

// The control's row in kControls; kControls.size() for a name not in the
// table (a compile-time error where the row is a constant).
constexpr std::size_t indexOf(std::u16string_view name) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].name == name) return i;
    }
    return kControls.size();
}

// The control of that name; throws std::out_of_range for a name not in
// the table.
const Control& control(std::u16string_view name);

// The control's place relative to the window's client area.
Twips inWindow(const Control& c);

// The controls in keyboard order, lowest tab index first.
std::array<const Control*, kControls.size()> inTabOrder();

}  // namespace morvel::form
