#include "platform/conventions.h"

namespace morvel::platform {

char16_t pathSeparator() { return u'\\'; }
LineBreak outputLineBreak() { return LineBreak::CrLf; }
std::u16string packerFileName() { return u"upx.exe"; }

}  // namespace morvel::platform
