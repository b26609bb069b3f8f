#pragma once
// The moments a player should see, hear or feel that no game-play event of the hub carries: a gate
// passed, a soldier struck, a shot, a blast, a fire wall lighting, a zone arming, the prize paid, the
// player's settings changed. Raisers are the components where the moment happens; listeners are the
// sounds, the vibration and the visual feedback. Like the hub's, the lists live as long as the process
// and every subscriber unsubscribes when it is deactivated.

#include "platform/core/event.h"
#include "platform/core/types.h"

#include <string>

class Character;

class Feedback {
public:
    Feedback() = delete;

    // A gate changed the crowd: its label ("+6", "×2") and whether its operation grows a crowd.
    static inline phx::Event<const std::string&, bool> GatePassed{"Feedback::GatePassed"};
    // A soldier took damage and lives on (deaths are GameAction::OnCharacterKilled).
    static inline phx::Event<Character&> CharacterHit{"Feedback::CharacterHit"};
    static inline phx::Event<phx::Vec3> ArrowShot{"Feedback::ArrowShot"};
    static inline phx::Event<phx::Vec3> CannonShot{"Feedback::CannonShot"};
    static inline phx::Event<phx::Vec3> CannonBlast{"Feedback::CannonBlast"};
    static inline phx::Event<phx::Vec3> FireWallIgnited{"Feedback::FireWallIgnited"};
    static inline phx::Event<phx::Vec3> ZoneArmed{"Feedback::ZoneArmed"};
    // The prize of a won level went into the balance.
    static inline phx::Event<int> PrizePaid{"Feedback::PrizePaid"};
    // One of the prize's flying coins reached the counter (the how-many-th, from 0).
    static inline phx::Event<int> CoinLanded{"Feedback::CoinLanded"};
    // The music, sound or vibration switch of the save changed.
    static inline phx::Event<> SettingsChanged{"Feedback::SettingsChanged"};
};
