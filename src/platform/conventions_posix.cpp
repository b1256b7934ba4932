#include "platform/conventions.h"

namespace morvel::platform {

char16_t pathSeparator() { return u'/'; }
LineBreak outputLineBreak() { return LineBreak::Lf; }
std::u16string packerFileName() { return u"upx"; }
std::u16string allFilesPattern() { return u"*"; }
std::vector<std::u16string> packerSearchNames() { return {u"upx", u"upx-ucl"}; }
bool isAbsolutePath(std::u16string_view path) { return !path.empty() && path[0] == u'/'; }

}  // namespace morvel::platform
