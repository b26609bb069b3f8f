#pragma once
// The count of the player's soldiers: +1 for every Blue character that appears, -1 for every Blue
// one killed, Red ones change nothing. Invisible from creation until the tutorial is completed, then
// faded in; it counts while invisible, and keeps its count across a deactivation.
// Assumes: a GroupOpacity on the same object.
// `UI_SolidersCount` keeps the spelling the game has always used: content files name the component so.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <cstdint>

class Character;

class UI_SolidersCount : public phx::Component {
public:
    phx::Ref<phx::Text> amountText;

    static constexpr float kFadeSeconds = 0.4f;

    std::int32_t Amount() const { return amount; }
    void SetAmount(std::int32_t value);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowPanel();

private:
    void OnCharacterSpawned(Character& character);
    void OnCharacterKilled(Character& character);

    std::int32_t amount = 0;
    phx::Ref<phx::GroupOpacity> canvasGroup;
};
