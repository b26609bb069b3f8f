#pragma once
// Our stand-in for the social network's SDK, which cannot be installed here: initialisation with a
// completion callback, the is-initialised query and the app-activation report. Every call, and the
// completion of an initialisation, is recorded (platform/kits/kit_record.h).
//
// Guarantees: by default Init completes at once: the SDK becomes initialised and the callback runs
// before Init returns. In manual mode (tests) Init only queues the callback; CompleteInitForTests
// marks the SDK initialised and runs every queued callback in order, as the real SDK would later.
// Data: the initialised flag, the mode and the queued callbacks; main thread only.

#include <functional>

namespace phx::SocialSdk {

bool IsInitialized();
void Init(std::function<void()> onInitialized);
void ActivateApp();

enum class InitMode { Immediate, Manual };
void SetInitModeForTests(InitMode mode);
void CompleteInitForTests();
// Not initialised, immediate mode, nothing queued, call count 0.
void ResetForTests();
// Every call received since the last reset (queries included).
int CallCountForTests();

}  // namespace phx::SocialSdk
