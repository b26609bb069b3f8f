#pragma once
// Engine invariants: PHX_ASSERT(condition) and PHX_ASSERT_MSG(condition, text).
//
// Guarantees: in the debug and asan builds a false condition writes the condition, the text, the
// file and the line to standard error and aborts the process at once; in release builds (NDEBUG)
// both compile to nothing and the condition is not evaluated, so it must have no effect the
// program depends on.
//
// Assumes: they guard the engine's own bookkeeping (a slot that must be live, a list that must hold
// an entry). Bad content and bad input are never asserted: those are reported with a clear error
// and the game goes on.

namespace phx::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* text, const char* file, int line);
[[noreturn]] void CheckFailed(const char* condition, const char* where, const char* text, const char* file, int line);
}  // namespace phx::detail

// The engine checks' form (Engine::Validate and the services' Validate): `where` names the list or
// table checked, known only at run time. Active in every build; the checks themselves are called in
// debug and asan builds only.
#define PHX_CHECK(condition, where, text) \
    ((condition) ? static_cast<void>(0) : ::phx::detail::CheckFailed(#condition, where, text, __FILE__, __LINE__))

#ifdef NDEBUG
#define PHX_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#define PHX_ASSERT_MSG(condition, text) static_cast<void>(sizeof(!(condition)))
#else
#define PHX_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::phx::detail::AssertFailed(#condition, "", __FILE__, __LINE__))
#define PHX_ASSERT_MSG(condition, text) \
    ((condition) ? static_cast<void>(0) : ::phx::detail::AssertFailed(#condition, text, __FILE__, __LINE__))
#endif
