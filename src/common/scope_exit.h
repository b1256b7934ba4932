#pragma once
// A clean-up that runs on every way out of a scope, exceptions included.
// The clean-up must not throw: it may run while an exception is on its way
// out, and the destructor that runs it is noexcept.
#include <utility>

namespace morvel {

template <typename CleanUp>
class ScopeExit {
public:
    explicit ScopeExit(CleanUp cleanUp) : cleanUp_(std::move(cleanUp)) {}
    ~ScopeExit() { cleanUp_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    CleanUp cleanUp_;
};

}  // namespace morvel
