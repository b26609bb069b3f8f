#pragma once
// Equipment zones: pads that arm the whole group of the first character to step on them, once.
// HammerZone hands out hammers, SpearZone spears, ShieldZone shields; each then plays its particle
// burst and shrinks its model away (the in-back ease, 0.6 s), after which the hammer zone is switched
// off and the spear and shield zones are removed. ResetZone takes all equipment away and stays.
//
// A caller may rely on:
// - A zone acts once: many entries in one physics step arm the group once.
// - A character without a group, or one already dying (thrown by a trap on its way), does not use the
//   zone up: the next soldier of the crowd still gets it.
// - DestroyZone removes the zone without arming anybody; after it no entry arms.
// - The group armed is the entering character's, whatever its team: the trigger's layer mask decides
//   who may enter.
// Must assume: the wired call comes from a CharacterTrigger with the entering character.
// `ResetEquipement` keeps the spelling the game has always used: content files and wired calls name it so.

#include "platform/core/engine.h"

class Character;
class CharactersGroup;
namespace phx {
class ParticleEffect;
}

class EquipmentZone : public phx::Component {
public:
    phx::ObjectRef Model;
    phx::Ref<phx::ParticleEffect> Part;
    bool ZoneUsed = false;

    static constexpr float kShrinkSeconds = 0.6f;

    void DestroyZone(float delay);

protected:
    void Equip(Character& character);
    virtual void Arm(CharactersGroup& group) = 0;
    // What the zone does once its model has shrunk away.
    virtual void Finish() { engine().Destroy(gameObject()); }
};

class HammerZone : public EquipmentZone {
public:
    void EquipHammers(Character& character) { Equip(character); }

protected:
    void Arm(CharactersGroup& group) override;
    void Finish() override { gameObject().SetActive(false); }
};

class SpearZone : public EquipmentZone {
public:
    void EquipSpears(Character& character) { Equip(character); }

protected:
    void Arm(CharactersGroup& group) override;
};

class ShieldZone : public EquipmentZone {
public:
    void EquipShields(Character& character) { Equip(character); }

protected:
    void Arm(CharactersGroup& group) override;
};

class ResetZone : public phx::Component {
public:
    bool ZoneUsed = false;

    void ResetEquipement(Character& character);
};
