#include "platform/file_write.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/codepage.h"
#include "platform/unique_handle_windows.h"
#include "platform/windows_error_text.h"

namespace morvel::platform {
namespace {

std::u16string failure(DWORD code, const std::u16string& what) {
    return what + u": " + fromAnsi(systemMessage(code));
}

const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The temporary: removed on every way out unless it became the file.
struct Temporary {
    std::u16string path;
    bool kept = false;
    ~Temporary() {
        if (!kept) DeleteFileW(wide(path));
    }
};

}  // namespace

std::optional<std::u16string> writeFileReplacing(std::u16string_view path, std::string_view bytes) {
    const std::u16string target(path);
    if (target.empty() || target.find(u'\0') != std::u16string::npos) {
        return failure(ERROR_INVALID_NAME, u"Cannot write to an empty or invalid file name");
    }
    const std::size_t slash = target.find_last_of(u"\\/");
    if (slash == target.size() - 1) return failure(ERROR_DIRECTORY, u"Cannot write " + target);
    // Wide names throughout: a name the ANSI code page cannot spell is still
    // written. A fixed name with a number that moves on until one is free.
    Temporary temporary;
    UniqueHandle out;
    for (unsigned n = GetTickCount() & 0xFFFF, tries = 0;; ++n, ++tries) {
        temporary.path = target + u".~" + fromAnsi(std::to_string(n)) + u".tmp";
        // Not hidden: the rename keeps the attributes, and the saved file
        // must be as visible as any other.
        out = UniqueHandle(CreateFileW(wide(temporary.path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (out.isOpen()) break;
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS || tries > 100) {
            temporary.kept = true;  // nothing was made
            return failure(err, u"Cannot create a temporary file beside " + target);
        }
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(out.get(), bytes.data() + done, chunk, &written, nullptr)) {
            return failure(GetLastError(), u"Cannot write " + target);
        }
        // Nothing written yet no error: the system left no reason to give.
        if (written == 0) return failure(ERROR_WRITE_FAULT, u"Cannot write " + target);
        done += written;
    }
    if (!FlushFileBuffers(out.get())) return failure(GetLastError(), u"Cannot write " + target);
    out.reset();
    // The old file's place is taken only now, whole.
    if (!MoveFileExW(wide(temporary.path), wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failure(GetLastError(), u"Cannot replace " + target);
    }
    temporary.kept = true;
    return std::nullopt;
}

}  // namespace morvel::platform
