// The libFuzzer entry of one fuzz executable: it runs the one target linked beside it, with the
// engine log kept off the console so that refused inputs do not flood the fuzzer's output.
#include "fuzz/fuzz_target.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (phx::fuzz::Targets().size() != 1) phx::fuzz::Fail("a fuzz executable links exactly one target");
    phx::log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return phx::fuzz::Targets().front().entry(data, size);
}
