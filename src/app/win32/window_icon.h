#pragma once
// The program's icon drawn from its pixels, for the window's class: the
// same image as the program file's icon resource, also where no resource is
// linked in (the window tests).
#include "app/win32/win32_api.h"

namespace morvel::win32 {

// 32 x 32, fully opaque; the caller owns it (DestroyIcon).
HICON createAppIcon();

}  // namespace morvel::win32
