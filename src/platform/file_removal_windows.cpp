/*
 * Deletes one file through the ANSI call and hands back the system's message on failure, or
 * nothing on success.
 */
#include "platform/file_removal.h"

#include <windows.h>

#include <string>

#include "platform/codepage.h"
#include "platform/windows_error_text.h"

namespace morvel::platform {

std::optional<std::u16string> removeFile(std::u16string_view path) {
    const std::string bytes = toAnsi(path);
    // An embedded NUL would end the name early at c_str(), so another file could be deleted.
    if (bytes.empty() || bytes.find('\0') != std::string::npos) return fromAnsi(systemMessage(ERROR_FILE_NOT_FOUND));
    // DeleteFile never removes a folder.
    if (!DeleteFileA(bytes.c_str())) return fromAnsi(systemMessage(GetLastError()));
    return std::nullopt;
}

}  // namespace morvel::platform
