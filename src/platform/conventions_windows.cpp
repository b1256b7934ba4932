#include "platform/conventions.h"

namespace morvel::platform {

LineBreak outputLineBreak() { return LineBreak::CrLf; }
std::u16string packerFileName() { return u"upx.exe"; }

}  // namespace morvel::platform
