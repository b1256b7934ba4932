// The window's options and packer path, restored at start and saved at close.
#include "app/frmUPXGUI.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/batch_run.h"
#include "app/list_entry.h"
#include "app/packer_search.h"
#include "common/decimal.h"
#include "platform/conventions.h"
#include "platform/portable_path.h"
#include "platform/program_folder.h"
#include "settings/modINIHandling.h"
#include "settings/value_forms.h"

namespace morvel {

using modINIHandling::IniValue;
using modINIHandling::ReadINI;

namespace {

std::u16string defaultPackerPath() {
    return platform::programFolder() + platform::pathSeparator() + platform::packerFileName();
}

// The drive a close stores for this computer: the program's own, the first
// character of its folder. A computer that has none stored yet takes it
// too, so that a packer beside the program is found on a stick whatever
// letter it has there.
std::u16string programDrive(const std::u16string& folder) { return folder.substr(0, 1); }

// The names of the four operations in the settings file, in the order of
// the option buttons.
constexpr std::u16string_view kOperations[] = {u"Compress", u"Decompress", u"Test", u"List"};

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The index in kOperations of the name, in any letter case; -1 for anything
// else.
int operationIndex(std::u16string_view name) {
    for (int i = 0; i < 4; ++i) {
        const std::u16string_view known = kOperations[i];
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(),
                       [](char16_t a, char16_t b) { return asciiLower(a) == asciiLower(b); }))
            return i;
    }
    return -1;
}

// The log's line for a value of [General] that the window cannot take.
std::u16string badValueLine(const std::u16string& key, const std::u16string& text,
                            const std::u16string& outcome = u"the option keeps its default") {
    return u"Bad value in " + modINIHandling::SettingsPath() + u", section [General], key " + key + u": \"" + text +
           u"\" - " + outcome;
}

}  // namespace

// A value that does not convert, or that its control refuses, leaves the
// control as the window was created and is named in the log; the program
// still starts, and the close writes what the window then holds.
bool frmUPXGUI::loadWhole(const std::u16string& key, const std::u16string& def,
                          const std::function<void(std::int16_t)>& apply) {
    const std::u16string text = ReadINI(u"General", key, def);
    const auto n = settings::wholeNumber(text);
    if (n) {
        try {
            apply(*n);
            return true;
        } catch (const Error&) {
        }
    }
    badSettings_.push_back(badValueLine(key, text));
    return false;
}

// Only an entry of the list: a box left without one has no level for a
// run. The -1 that a close saves for typed text is the first start's entry
// without a word; anything else that names no entry is named in the log.
void frmUPXGUI::loadListIndex(const std::u16string& key, controls::ComboBox& box, std::int16_t firstStart) {
    const std::u16string saved = ReadINI(u"General", key, u"0");
    const std::optional<std::int16_t> index = savedEntryIndex(saved, box.listCount(), firstStart);
    box.setListIndex(index.value_or(firstStart));
    if (!index) badSettings_.push_back(badValueLine(key, saved));
}

void frmUPXGUI::loadSettings() {
    std::int16_t portable = 0;
    if (!loadWhole(u"Portable", u"0", [&](std::int16_t p) {
            c_.chkPortable.setValue(p);
            portable = p;
        }))
        portable = 0;

    if (portable != 0) {
        const std::u16string folder = platform::programFolder();
        const std::u16string drive = ReadINI(u"Portable " + ComputerName(), u"PortableDrive", programDrive(folder));
        const std::u16string rest =
            ReadINI(u"Portable", u"PortablePath", platform::portableRest(defaultPackerPath(), folder));
        c_.txtUPXSource.setText(platform::portablePath(drive, rest, folder));
    } else {
        c_.txtUPXSource.setText(ReadINI(u"General", u"Path", defaultPackerPath()));
    }
    // A packer path that names no file (the first start, or a packer that
    // has been moved) gives way to one found on PATH, which the close then
    // saves like a browsed one. A path that is kept names nothing and the
    // line says where the search went.
    std::u16string searchLine;
    std::uint32_t searchColour = clrWhite;
    if (!modINIHandling::FileExists(c_.txtUPXSource.text())) {
        const PackerSearch search = findPacker();
        if (!search.found.empty()) c_.txtUPXSource.setText(search.found);
        else searchColour = clrRed;
        searchLine = packerSearchLine(search);
    }

    loadWhole(u"Subfolders", u"0", [&](std::int16_t v) { c_.chkSubfolders.setValue(v); });
    loadWhole(u"Backups", u"0", [&](std::int16_t v) { c_.chkBackups.setValue(v); });

    loadOperation();

    loadListIndex(u"CompressionLevel", c_.cboCompression, kFirstStartCompressionIndex);
    loadListIndex(u"SilenceLevel", c_.cboSilence, kFirstStartSilenceIndex);
    // Taken as written; options that cannot be split are refused at the
    // next Compress, with the line that says why.
    run_->setExtraOptions(ReadINI(u"General", u"ExtraOptions", u""));
    loadPackers();

    AddLog(u"Welcome to Morvel - a UPX GUI by Brenlow", clrWhite);
    AddLog(u"-------------------------------------------------", clrWhite);
    AddLog(u"", clrWhite);
    for (const std::u16string& line : badSettings_) AddLog(line, clrRed);
    badSettings_.clear();
    if (!searchLine.empty()) AddLog(searchLine, searchColour);
}

// Older copies know no "Packers" and leave it alone; this one reads a file
// without it as one packer, today's run.
void frmUPXGUI::loadPackers() {
    const std::u16string text = ReadINI(u"General", u"Packers", decimal(kDefaultPackers));
    const std::optional<std::int16_t> n = settings::wholeNumber(text);
    if (n && validPackers(*n)) {
        packers_ = *n;
    } else {
        packers_ = kDefaultPackers;
        badSettings_.push_back(badValueLine(u"Packers", text));
    }
    applyPackers();
}

// "Compression" is what every copy of the program reads, and alone it tells
// only compress from not; "Operation" keeps which of the four it was. It is
// taken only when it agrees with "Compression": a copy that knows only
// "Compression" may have saved after it and left it stale.
void frmUPXGUI::loadOperation() {
    const std::u16string compression = ReadINI(u"General", u"Compression", u"True");
    const std::optional<bool> compress = settings::truthValue(compression);
    if (!compress) {
        badSettings_.push_back(badValueLine(u"Compression", compression));
    }
    const std::u16string operation = ReadINI(u"General", u"Operation", u"");
    const int index = operationIndex(operation);
    if (index < 0 && !operation.empty()) {
        badSettings_.push_back(badValueLine(u"Operation", operation, u"the operation follows Compression"));
    }
    controls::OptionButton* const buttons[] = {&c_.optCompress, &c_.optDecompress, &c_.optTest, &c_.optList};
    if (index >= 0 && (!compress || *compress == (index == 0))) {
        buttons[index]->setValue(true);
    } else if (compress && !*compress) {
        c_.optDecompress.setValue(true);
    }
}

void frmUPXGUI::saveSettings() {
    const std::u16string path = c_.txtUPXSource.text();
    const std::u16string folder = platform::programFolder();
    const std::u16string drive = programDrive(folder);
    // One write of the whole file, in the order of the keys below, so that
    // a close cut short leaves the old settings or the new, never a mix.
    std::vector<IniValue> values;
    values.push_back({u"General", u"Path", path});
    values.push_back({u"General", u"Subfolders", decimal(c_.chkSubfolders.value())});
    values.push_back({u"General", u"Portable", decimal(c_.chkPortable.value())});
    if (c_.chkPortable.value() == 1) {
        values.push_back({u"Portable", u"PortablePath", platform::portableRest(path, folder)});
        values.push_back({u"Portable " + ComputerName(), u"PortableDrive", drive});
    } else {
        values.push_back({u"General", u"PortablePath", path});
    }
    values.push_back({u"General", u"Backups", decimal(c_.chkBackups.value())});
    values.push_back({u"General", u"CompressionLevel", decimal(c_.cboCompression.listIndex())});
    values.push_back({u"General", u"Compression", c_.optCompress.value() ? u"True" : u"False"});
    const std::u16string_view operation = c_.optCompress.value() ? kOperations[0]
                                          : c_.optTest.value()   ? kOperations[2]
                                          : c_.optList.value()   ? kOperations[3]
                                                                 : kOperations[1];
    values.push_back({u"General", u"Operation", std::u16string(operation)});
    values.push_back({u"General", u"SilenceLevel", decimal(c_.cboSilence.listIndex())});
    values.push_back({u"General", u"ExtraOptions", run_->extraOptions()});
    values.push_back({u"General", u"Packers", decimal(packers_)});

    // A line break or NUL would break the file's lines (such a packer path
    // can come from a file name, or from a NUL in the file). Such a value is
    // left as the file has it, and the rest is saved.
    std::u16string unfit;
    std::erase_if(values, [&](const IniValue& v) {
        if (v.value.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string::npos) return false;
        unfit += (unfit.empty() ? u"" : u", ") + v.key;
        return true;
    });

    const std::u16string file = modINIHandling::SettingsPath();
    if (const std::optional<std::u16string> reason = modINIHandling::WriteINIValues(values)) {
        const std::u16string stop = reason->ends_with(u'.') ? u"" : u".";
        c_.messageBox.show(u"The settings could not be saved to " + file + u": " + *reason + stop +
                               u" The changes made since the start are lost.",
                           u"Morvel", controls::kMbCritical);
    } else if (!unfit.empty()) {
        c_.messageBox.show(u"Not saved to " + file + u", since it holds a line break or a NUL character: " + unfit +
                               u". The other settings are saved.",
                           u"Morvel", controls::kMbCritical);
    }
}

}  // namespace morvel
