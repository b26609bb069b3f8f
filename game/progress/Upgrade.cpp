#include "game/progress/Upgrade.h"

#include "platform/content/registry.h"
#include "platform/ui/ui.h"

PHX_REGISTER_RECORD(StateSprite, [](auto& t) {
    t.Field("active", &StateSprite::active);
    t.Field("inactive", &StateSprite::inactive);
});
PHX_REGISTER_RECORD(Upgrade, [](auto& t) {
    t.Field("id", &Upgrade::id);
    t.Field("title", &Upgrade::title);
    t.Field("icon", &Upgrade::icon);
    t.Field("upgrade", &Upgrade::upgrade);
    t.Field("price", &Upgrade::price);
});

void Upgrade::CapitalizeTitle() {
    for (char& c : title)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
