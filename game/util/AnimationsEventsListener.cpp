/*
 * Maps event names to wired actions: OnCreate indexes the authored list by id, and Rise looks a
 * name up and invokes its action. Until OnCreate has run the index is empty and no name matches.
 */
#include "game/util/AnimationsEventsListener.h"

#include "platform/content/registry.h"

using AnimationEvent = AnimationsEventsListener::AnimationEvent;
PHX_REGISTER_RECORD(AnimationEvent, [](auto& t) {
    t.Field("id", &AnimationEvent::id);
    t.Field("action", &AnimationEvent::action);
});
PHX_REGISTER_COMPONENT(AnimationsEventsListener, [](auto& t) {
    t.Field("events", &AnimationsEventsListener::events);
    t.Operation("Rise", &AnimationsEventsListener::Rise);
});

void AnimationsEventsListener::OnCreate() {
    // With the ids "run", "hit", "run" the map holds run at 0 and hit at 1.
    for (std::size_t i = 0; i < events.size(); ++i) hashedEvents.emplace(events[i].id, i);  // keeps the first
}

void AnimationsEventsListener::Rise(std::string eventName) {
    auto it = hashedEvents.find(eventName);
    if (it != hashedEvents.end() && it->second < events.size()) events[it->second].action.Invoke();
}
