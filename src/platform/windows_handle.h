#pragma once
// Between the program's NativeWaitable and the Win32 HANDLE it carries.
#include <windows.h>

#include <cstdint>

#include "platform/native_waitable.h"

namespace morvel::platform {

inline HANDLE toHandle(NativeWaitable w) { return reinterpret_cast<HANDLE>(w); }
inline NativeWaitable fromHandle(HANDLE h) { return reinterpret_cast<NativeWaitable>(h); }

}  // namespace morvel::platform
