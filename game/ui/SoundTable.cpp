/*
 * Describes the sound table to the content loader, refuses a table that names a moment twice, and
 * answers lookups by moment. Loaded turns the effects list into index_, and Find reads that index
 * instead of searching the list. Until Loaded has run the index holds -1 throughout and Find
 * returns null, so effects must not be changed afterwards without running Loaded again.
 */
#include "game/ui/SoundTable.h"

#include "platform/content/json.h"

#include <algorithm>
#include <string>

// A new moment needs a line here as well as in the enum. DoorsFalling must stay the last
// enumerator, because kSoundMoments, and with it the size of index_, is counted from it.
PHX_REGISTER_ENUM(SoundMoment,
                  {{"GateRising", SoundMoment::GateRising},
                   {"GateFalling", SoundMoment::GateFalling},
                   {"Spawn", SoundMoment::Spawn},
                   {"Hit", SoundMoment::Hit},
                   {"Death", SoundMoment::Death},
                   {"Arrow", SoundMoment::Arrow},
                   {"CannonShot", SoundMoment::CannonShot},
                   {"CannonBlast", SoundMoment::CannonBlast},
                   {"FireWall", SoundMoment::FireWall},
                   {"ZoneArming", SoundMoment::ZoneArming},
                   {"ButtonTap", SoundMoment::ButtonTap},
                   {"Coin", SoundMoment::Coin},
                   {"Win", SoundMoment::Win},
                   {"Loss", SoundMoment::Loss},
                   {"DoorsFalling", SoundMoment::DoorsFalling}});

PHX_REGISTER_RECORD(SoundEffect, [](auto& t) {
    t.Field("moment", &SoundEffect::moment);
    t.Field("sound", &SoundEffect::sound);
    t.Field("volume", &SoundEffect::volume);
    t.Field("pitch", &SoundEffect::pitch);
    t.Field("pitchStep", &SoundEffect::pitchStep);
    t.Field("maxPitch", &SoundEffect::maxPitch);
    t.Field("loud", &SoundEffect::loud);
    t.Field("vibrate", &SoundEffect::vibrate);
    t.Field("vibrateStrength", &SoundEffect::vibrateStrength);
});

PHX_REGISTER_ASSET(SoundTable, [](auto& t) {
    t.Field("music", &SoundTable::music);
    t.Field("musicVolume", &SoundTable::musicVolume);
    t.Field("effects", &SoundTable::effects);
    t.Check([](SoundTable& table, const phx::JsonValue& v, phx::ContentContext& ctx, const std::string& pointer) {
        const phx::JsonValue* list = v.Find("effects");
        bool ok = true;
        // Each entry is compared with the ones before it, so the error lands on the later entry. A
        // moment at entries 0, 2 and 5 gives three errors: one at 2 and two at 5.
        for (std::size_t i = 0; i < table.effects.size(); ++i)
            for (std::size_t j = 0; j < i; ++j) {
                if (table.effects[i].moment != table.effects[j].moment) continue;
                // Points the error at the entry's own JSON where there is one, otherwise at the
                // whole table.
                const phx::JsonValue* at = list && i < list->items().size() ? &list->items()[i] : &v;
                ctx.Error(*at, pointer + "/effects/" + std::to_string(i),
                          "this moment has a sound already (entry " + std::to_string(j) + ")");
                ok = false;
            }
        return ok;
    });
    t.Loaded(&SoundTable::Loaded);
});

float SoundEffect::PitchFor(int count) const {
    // With pitch 1.0, pitchStep 0.05 and maxPitch 2.0, a count of 4 gives 1.2, and a count of 30
    // would give 2.5 but is held at 2.0. A negative count is taken as 0.
    return std::min(maxPitch, pitch + pitchStep * static_cast<float>(std::max(0, count)));
}

void SoundTable::Loaded() {
    // Cleared first, so that a second load leaves no positions from the earlier list. An entry
    // without a sound stays at -1 and its moment is reported as missing.
    index_.fill(-1);
    for (std::size_t i = 0; i < effects.size(); ++i)
        if (effects[i].sound) index_[static_cast<std::size_t>(effects[i].moment)] = static_cast<int>(i);
}

const SoundEffect* SoundTable::Find(SoundMoment moment) const {
    const int i = index_[static_cast<std::size_t>(moment)];
    // The pointer leads into effects and is good only while that vector is left unchanged.
    return i < 0 ? nullptr : &effects[static_cast<std::size_t>(i)];
}
