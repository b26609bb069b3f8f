/*
 * Draws one name at start, keeps it in `selected`, and passes it to the animator if one is set.
 */
#include "game/util/PlayRandomAnimation.h"

#include "game/util/Extensions.h"
#include "platform/animation/animation.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(PlayRandomAnimation, [](auto& t) {
    t.Field("animator", &PlayRandomAnimation::animator);
    t.Field("animations", &PlayRandomAnimation::animations);
});

void PlayRandomAnimation::Start() {
    selected = ListExtension::GetRandom(animations);
    if (phx::Animator* a = animator.get()) a->Play(selected);
}
