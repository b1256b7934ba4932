#include "platform/conventions.h"

namespace morvel::platform {

LineBreak outputLineBreak() { return LineBreak::Lf; }
std::u16string packerFileName() { return u"upx"; }

}  // namespace morvel::platform
