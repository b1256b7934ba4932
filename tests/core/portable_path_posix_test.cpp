// Portable mode without drive letters: the rest of a packer path below the
// program's folder, and the path it gives back once the folder has moved.
#include "platform/portable_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace morvel::platform {
namespace {

TEST(PortablePath, RestAndPathBack) {
    struct Case {
        const char* path;
        const char* folder;
        const char* rest;
        const char* movedTo;  // the program folder at the next start
        const char* back;
    };
    const Case cases[] = {
        {"/media/stick/morvel/upx", "/media/stick/morvel", "./upx", "/mnt/usb/morvel", "/mnt/usb/morvel/upx"},
        {"/media/stick/morvel/bin/x/upx", "/media/stick/morvel", "./bin/x/upx", "/b", "/b/bin/x/upx"},
        {"/media/stick/morvel/./upx", "/media/stick/morvel", "././upx", "/b", "/b/./upx"},
        // Outside the folder: as on Windows, the path without its first
        // character, which the drive "/" completes.
        {"/opt/upx/upx", "/media/stick/morvel", "opt/upx/upx", "/b", "/opt/upx/upx"},
        {"/media/stick/morvel2/upx", "/media/stick/morvel", "media/stick/morvel2/upx", "/b",
         "/media/stick/morvel2/upx"},
        {"/media/stick/morvel/../upx", "/media/stick/morvel", "media/stick/morvel/../upx", "/b",
         "/media/stick/morvel/../upx"},
        {"/media/stick/morvel/", "/media/stick/morvel", "media/stick/morvel/", "/b", "/media/stick/morvel/"},
        {"/media/stick/morvel", "/media/stick/morvel", "media/stick/morvel", "/b", "/media/stick/morvel"},
        {"/./opt/upx", "/media/stick/morvel", "opt/upx", "/b", "/opt/upx"},
        {"", "/media/stick/morvel", "", "/b", "/"},
        {"upx", "/media/stick/morvel", "px", "/b", "/px"},
        // The program at the root: every absolute path lies below it.
        {"/opt/upx", "/", "./opt/upx", "/", "/opt/upx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::u16string rest = portableRest(fromAnsi(c.path), fromAnsi(c.folder));
        EXPECT_EQ(toAnsi(rest), c.rest);
        EXPECT_EQ(toAnsi(portablePath(u"/", rest, fromAnsi(c.movedTo))), c.back);
    }
}

}  // namespace
}  // namespace morvel::platform
