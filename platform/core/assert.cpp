#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace phx::detail {

// Plain stdio rather than the log: the log may be the thing that broke, and the line must be out
// before the abort.
void AssertFailed(const char* condition, const char* text, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: engine invariant broken: %s%s%s\n", file, line, condition, *text ? " - " : "", text);
    std::fflush(stderr);
    std::abort();
}

void CheckFailed(const char* condition, const char* where, const char* text, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: engine invariant broken: %s - %s: %s\n", file, line, condition, where, text);
    std::fflush(stderr);
    std::abort();
}

}  // namespace phx::detail
