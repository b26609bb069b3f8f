/*
 * Stores the registered targets and turns a failed check into an abort.
 */
#include "fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>

namespace phx::fuzz {

std::vector<Target>& Targets() {
    // Built on first call, because registrations run during static initialisation.
    static std::vector<Target> targets;
    return targets;
}

void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz target failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace phx::fuzz
