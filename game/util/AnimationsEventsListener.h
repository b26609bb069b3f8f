#pragma once
// Dispatches animation events by name: an animation moment calls Rise("name") and the wired event
// authored under that id runs. The first entry of an id wins; later duplicates are ignored, and a
// name with no entry does nothing.

#include "platform/core/engine.h"
#include "platform/content/wired.h"

#include <map>
#include <string>
#include <vector>

class AnimationsEventsListener : public phx::Component {
public:
    struct AnimationEvent {
        std::string id;
        phx::WiredEvent<> action;
    };
    std::vector<AnimationEvent> events;

    void Rise(std::string eventName);
    void OnCreate() override;

private:
    // id → its entry in `events`, which is not changed after creation.
    std::map<std::string, std::size_t, std::less<>> hashedEvents;
};
