// The log's own menu: clearing it and saving it as a text file.
#include "app/frmUPXGUI.h"

#include "app/log_file.h"
#include "platform/conventions.h"
#include "platform/file_write.h"

namespace morvel {

void frmUPXGUI::saveLog() {
    const std::u16string path = c_.cdlSaveLog.showSave(
        {{u"Text files (*.txt)", u"*.txt"}, {u"All Files", platform::allFilesPattern()}}, std::u16string(kLogFileName));
    if (path.empty()) return;
    // Line ends as the system's own text files have them.
    const std::string_view lineEnd = platform::outputLineBreak() == platform::LineBreak::CrLf ? "\r\n" : "\n";
    if (const auto failure = platform::writeFileReplacing(path, logFileBytes(c_.rtbLog.text(), lineEnd))) {
        c_.messageBox.show(u"The log could not be saved.\n\n" + *failure, u"Morvel", controls::kMbCritical);
    }
}

}  // namespace morvel
