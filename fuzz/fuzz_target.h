#pragma once
// Fuzz targets: entry functions that take one input of arbitrary bytes and feed it to a loader of the
// game, checking what the loader promises about every input.
//
// Guarantees:
// - A target returns 0 for every input the loader handles as promised: accepted, or refused with its
//   documented error naming the file. Anything else (another exception, a broken round trip, a
//   sanitizer report) aborts the process, which both libFuzzer and the corpus replay test report.
// - PHX_FUZZ_TARGET(name) defines a target and lists it under `name`; its seed corpus lives in
//   fuzz/corpus/<name>/ and its dictionary, when it has one, in fuzz/dict/<name>.dict.
// Assumes: one target per libFuzzer executable (fuzz/driver.cpp runs the only one listed); the
// replay test links them all and replays each corpus through its own target.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace phx::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;
    Entry entry;
};

// Every target linked into this executable, in no particular order.
std::vector<Target>& Targets();

struct Registration {
    Registration(std::string_view name, Entry entry) { Targets().push_back({name, entry}); }
};

// Prints `what` with the input's size and aborts: the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(std::string_view what);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace phx::fuzz

#define PHX_FUZZ_CHECK(condition, what)            \
    do {                                           \
        if (!(condition)) ::phx::fuzz::Fail(what); \
    } while (false)

#define PHX_FUZZ_TARGET(name)                                                                  \
    static int PhxFuzz_##name(const std::uint8_t* data, std::size_t size);                     \
    static const ::phx::fuzz::Registration phxFuzzRegistration_##name(#name, &PhxFuzz_##name); \
    static int PhxFuzz_##name(const std::uint8_t* data, std::size_t size)
