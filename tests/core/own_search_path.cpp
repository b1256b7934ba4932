// The window's Load event looks for the packer on PATH when the packer path
// names no file, and these tests load windows whose packer paths name
// nothing: an empty PATH keeps what the machine has installed out of them.
// Tests of the search set a PATH of their own.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class OwnSearchPath : public ::testing::Environment {
public:
    void SetUp() override {
#ifdef _WIN32
        _putenv_s("PATH", "");
#else
        ::setenv("PATH", "", 1);
#endif
    }
};

[[maybe_unused]] ::testing::Environment* const kOwnSearchPath =
    ::testing::AddGlobalTestEnvironment(new OwnSearchPath);

}  // namespace
