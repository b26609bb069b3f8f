#pragma once
// The player's whole persisted record: settings, skins, upgrade levels, coins, level index and render
// quality. Its JSON form has the fields' names as keys, in the order of the fields below; that order
// is part of the save format, so do not reorder, rename or insert fields.

#include "game/progress/QualitySettingsType.h"
#include "platform/content/json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PlayerData {
public:
    class SkinsSaver {
    public:
        std::vector<std::string> unlockedSkins;
        std::string equipedSkin;
        phx::JsonValue unknown = phx::JsonValue::Object();  // keys this version does not know, kept as read

        bool IsUnlocked(const std::string& skin) const;
        bool IsEquiped(const std::string& skin) const { return skin == equipedSkin; }
        // Does not check that the skin is unlocked.
        void Equip(const std::string& skin) { equipedSkin = skin; }
        // Appends unless present: the list never holds a skin twice.
        void Unlock(const std::string& skin);
        const std::string& Equiped() const { return equipedSkin; }

        bool operator==(const SkinsSaver&) const = default;
    };

    class UpgradableSaver {
    public:
        class Upgradable {
        public:
            std::string id;
            std::int32_t level = 0;
            phx::JsonValue unknown = phx::JsonValue::Object();
            bool operator==(const Upgradable&) const = default;
        };

        // In the order in which the ids were first used.
        std::vector<Upgradable> upgradables;
        phx::JsonValue unknown = phx::JsonValue::Object();

        // The entry of `index` (exact, case-sensitive), appended with level 0 when there is none,
        // so even reading an id's level adds it and the next save writes it.
        Upgradable& Get(const std::string& index);
        std::int32_t GetLevel(const std::string& index) { return Get(index).level; }
        void SetLevel(const std::string& index, std::int32_t level) { Get(index).level = level; }
        // No upper bound; wraps like the rest of the record's 32-bit arithmetic.
        void Upgrade(const std::string& index);

        bool operator==(const UpgradableSaver&) const = default;
    };

    bool tutorialCompleted = false;
    bool music = true;
    bool sound = true;
    bool vibration = true;
    SkinsSaver skinsManager;
    UpgradableSaver upgradable;
    std::int32_t Coins = 50;
    std::int32_t gameRuns = 0;
    std::int32_t levelId = 0;
    QualitySettingsType renderSettings = QualitySettingsType::Non;
    // Keys a newer version wrote that this one does not know: written back after the known ones,
    // unchanged, so that playing an older version loses nothing of a newer one's save.
    phx::JsonValue unknown = phx::JsonValue::Object();

    bool operator==(const PlayerData&) const = default;

    phx::JsonValue ToJson() const;
    // Compact JSON text, keys in field order.
    std::string ToJsonText() const;
    // Missing keys keep the defaults of a new record; unknown keys are kept (see `unknown`). A value of the wrong
    // kind throws phx::JsonError naming its JSON pointer.
    static PlayerData FromJson(const phx::JsonValue& json);
    static PlayerData FromJsonText(std::string_view text);
};
