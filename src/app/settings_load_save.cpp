// The window's options and packer path, restored at start and saved at close.
#include "app/frmUPXGUI.h"
#include "common/decimal.h"
#include "platform/conventions.h"
#include "platform/program_folder.h"
#include "settings/modINIHandling.h"
#include "settings/value_forms.h"

namespace morvel {

using modINIHandling::ReadINI;
using modINIHandling::WriteINI;

namespace {

std::u16string defaultPackerPath() {
    return platform::programFolder() + platform::pathSeparator() + platform::packerFileName();
}

std::u16string withoutFirstCharacter(const std::u16string& s) { return s.empty() ? s : s.substr(1); }

// The log's line for a value of [General] that the window cannot take.
std::u16string badValueLine(const std::u16string& key, const std::u16string& text) {
    return u"Bad value in " + modINIHandling::SettingsPath() + u", section [General], key " + key + u": \"" + text +
           u"\" - the option keeps its default";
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

void frmUPXGUI::loadSettings() {
    std::int16_t portable = 0;
    if (!loadWhole(u"Portable", u"0", [&](std::int16_t p) {
            c_.chkPortable.setValue(p);
            portable = p;
        }))
        portable = 0;

    if (portable != 0) {
        const std::u16string drive = ReadINI(u"Portable " + ComputerName(), u"PortableDrive", platform::defaultDrive());
        const std::u16string rest = ReadINI(u"Portable", u"PortablePath", withoutFirstCharacter(defaultPackerPath()));
        c_.txtUPXSource.setText(drive + rest);
    } else {
        c_.txtUPXSource.setText(ReadINI(u"General", u"Path", defaultPackerPath()));
    }

    loadWhole(u"Subfolders", u"0", [&](std::int16_t v) { c_.chkSubfolders.setValue(v); });
    loadWhole(u"Backups", u"0", [&](std::int16_t v) { c_.chkBackups.setValue(v); });

    const std::u16string compression = ReadINI(u"General", u"Compression", u"True");
    if (const auto on = settings::truthValue(compression)) {
        if (!*on) c_.optDecompress.setValue(true);
    } else {
        badSettings_.push_back(badValueLine(u"Compression", compression));
    }

    loadWhole(u"CompressionLevel", u"0", [&](std::int16_t v) { c_.cboCompression.setListIndex(v); });
    loadWhole(u"SilenceLevel", u"0", [&](std::int16_t v) { c_.cboSilence.setListIndex(v); });

    AddLog(u"Welcome to Morvel - a UPX GUI by Brenlow", clrWhite);
    AddLog(u"-------------------------------------------------", clrWhite);
    AddLog(u"", clrWhite);
    for (const std::u16string& line : badSettings_) AddLog(line, clrRed);
    badSettings_.clear();
}

void frmUPXGUI::saveSettings() {
    const std::u16string path = c_.txtUPXSource.text();
    const std::u16string drive = platform::programFolder().substr(0, 1);

    WriteINI(u"General", u"Path", path);
    WriteINI(u"General", u"Subfolders", decimal(c_.chkSubfolders.value()));
    WriteINI(u"General", u"Portable", decimal(c_.chkPortable.value()));
    if (c_.chkPortable.value() == 1) {
        WriteINI(u"Portable", u"PortablePath", withoutFirstCharacter(path));
        WriteINI(u"Portable " + ComputerName(), u"PortableDrive", drive);
    } else {
        WriteINI(u"General", u"PortablePath", path);
    }
    WriteINI(u"General", u"Backups", decimal(c_.chkBackups.value()));
    WriteINI(u"General", u"CompressionLevel", decimal(c_.cboCompression.listIndex()));
    WriteINI(u"General", u"Compression", c_.optCompress.value() ? u"True" : u"False");
    WriteINI(u"General", u"SilenceLevel", decimal(c_.cboSilence.listIndex()));
}

}  // namespace morvel
