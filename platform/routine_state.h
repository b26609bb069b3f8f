#pragma once
// The scheduler's entry for one started waiting routine (engine-internal). A routine and the
// routines it awaits share one entry; `leaf` is the innermost suspended frame, `root` owns them all.

#include "platform/engine.h"

namespace phx {

struct RoutineState {
    enum class Kind { None, Frame, Seconds, RealSeconds, Until, EndOfFrame };

    std::uint64_t serial = 0;
    SlotId owner;
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    Kind kind = Kind::None;
    double until = 0.0;
    std::uint64_t frame = 0;  // the frame the current wait began in
    std::function<bool()> predicate;
    bool running = false;
    bool stopped = false;
    bool failed = false;
    bool finished = false;
};

}  // namespace phx
