#pragma once
// The coroutine types under phx::coro: from <coroutine> where the standard library has it, else
// from the Coroutines TS header that libc++ before 14 ships (the compiler speaks the same protocol).
//
// PHALANX_PLAIN_RESUME: a nested routine is started and its awaiting parent continued by plain
// resume() calls instead of handing the next frame over from await_suspend (symmetric transfer),
// which compiles to a tail call that WebAssembly engines without the tail-call extension cannot run.
// The stack then grows by one frame per level of nesting at a hand-over, never per step.

#if __has_include(<coroutine>)
#include <coroutine>
namespace phx::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace phx::coro
#else
#include <experimental/coroutine>
namespace phx::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace phx::coro
#endif

#if !defined(PHALANX_PLAIN_RESUME) && defined(__EMSCRIPTEN__)
#define PHALANX_PLAIN_RESUME 1
#endif
