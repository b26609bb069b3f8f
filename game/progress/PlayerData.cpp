/*
 * Converts the player's record to and from JSON and keeps its skin and upgrade lists. Reading
 * starts from a default record, overwrites the members it finds and sets aside the keys it does
 * not know at each level of nesting. Writing emits the known members first and then those kept
 * keys, so a load followed by a save carries them through. A new persisted field therefore has to
 * be added in three places: ToJson, the reads in FromJson and the list of known keys there.
 */
#include "game/progress/PlayerData.h"

#include <algorithm>

using phx::JsonFields;
using phx::JsonValue;

namespace {
// The members of `object` whose keys are not among `known`, in their order.
JsonValue Unknown(const JsonValue& object, std::initializer_list<std::string_view> known) {
    // Starts from an empty object, not a null value, so a record read without extra keys compares
    // equal to one built in memory, whose `unknown` is also an empty object.
    JsonValue out = JsonValue::Object();
    if (!object.IsObject()) return out;
    for (const phx::JsonMember& m : object.members())
        if (std::find(known.begin(), known.end(), m.key) == known.end()) out.Set(m.key, m.value);
    return out;
}
// Writes the kept unknown members after the known ones; none: the bytes of a record without them.
void Append(JsonValue& to, const JsonValue& unknown) {
    if (!unknown.IsObject()) return;
    // A key already present in `to` wins, so a kept member can never replace a value that the
    // record itself has just written.
    for (const phx::JsonMember& m : unknown.members())
        if (!to.Find(m.key)) to.Set(m.key, m.value);
}
}  // namespace

bool PlayerData::SkinsSaver::IsUnlocked(const std::string& skin) const {
    return std::find(unlockedSkins.begin(), unlockedSkins.end(), skin) != unlockedSkins.end();
}

void PlayerData::SkinsSaver::Unlock(const std::string& skin) {
    // The check is a linear, case-sensitive search, and a new skin goes to the end, so the saved
    // list keeps the order of unlocking.
    if (!IsUnlocked(skin)) unlockedSkins.push_back(skin);
}

PlayerData::UpgradableSaver::Upgradable& PlayerData::UpgradableSaver::Get(const std::string& index) {
    for (Upgradable& u : upgradables)
        if (u.id == index) return u;
    // Appending may reallocate the vector, so a reference returned by an earlier call must not be
    // used after a call that adds an id.
    upgradables.push_back(Upgradable{index, 0});
    return upgradables.back();
}

void PlayerData::UpgradableSaver::Upgrade(const std::string& index) {
    Upgradable& u = Get(index);
    // The addition is done unsigned because signed overflow is undefined behaviour: level
    // 2147483647 becomes -2147483648 here. An id without an entry starts at 0 and so ends at 1.
    u.level = static_cast<std::int32_t>(static_cast<std::uint32_t>(u.level) + 1u);
}

JsonValue PlayerData::ToJson() const {
    // Nested objects are built first and then moved into their parents. The order of the Set calls
    // fixes the order of keys in the file, and Append comes last at each level so that unknown
    // keys follow the known ones.
    JsonValue skins = JsonValue::Object();
    JsonValue unlocked = JsonValue::Array();
    for (const std::string& s : skinsManager.unlockedSkins) unlocked.Push(JsonValue::String(s));
    skins.Set("unlockedSkins", std::move(unlocked));
    skins.Set("equipedSkin", JsonValue::String(skinsManager.equipedSkin));
    Append(skins, skinsManager.unknown);

    JsonValue list = JsonValue::Array();
    for (const UpgradableSaver::Upgradable& u : upgradable.upgradables) {
        JsonValue entry = JsonValue::Object();
        entry.Set("id", JsonValue::String(u.id));
        entry.Set("level", JsonValue::Integer(u.level));
        Append(entry, u.unknown);
        list.Push(std::move(entry));
    }
    JsonValue upgrades = JsonValue::Object();
    upgrades.Set("upgradables", std::move(list));
    Append(upgrades, upgradable.unknown);

    JsonValue out = JsonValue::Object();
    out.Set("tutorialCompleted", JsonValue::Bool(tutorialCompleted));
    out.Set("music", JsonValue::Bool(music));
    out.Set("sound", JsonValue::Bool(sound));
    out.Set("vibration", JsonValue::Bool(vibration));
    out.Set("skinsManager", std::move(skins));
    out.Set("upgradable", std::move(upgrades));
    out.Set("Coins", JsonValue::Integer(Coins));
    out.Set("gameRuns", JsonValue::Integer(gameRuns));
    out.Set("levelId", JsonValue::Integer(levelId));
    out.Set("renderSettings", JsonValue::Integer(static_cast<std::int32_t>(renderSettings)));
    Append(out, unknown);
    return out;
}

std::string PlayerData::ToJsonText() const { return ToJson().Dump(); }

PlayerData PlayerData::FromJson(const JsonValue& json) {
    PlayerData d;
    const JsonFields f(json, "");
    f.Read("tutorialCompleted", d.tutorialCompleted);
    f.Read("music", d.music);
    f.Read("sound", d.sound);
    f.Read("vibration", d.vibration);
    if (const JsonValue* skins = f.Find("skinsManager")) {
        // The nested reader is given the pointer of its parent member, so an error inside it names
        // the full path and not just the inner key.
        const JsonFields s(*skins, f.PointerTo("skinsManager"));
        s.Read("unlockedSkins", d.skinsManager.unlockedSkins);
        s.Read("equipedSkin", d.skinsManager.equipedSkin);
        d.skinsManager.unknown = Unknown(*skins, {"unlockedSkins", "equipedSkin"});
    }
    if (const JsonValue* upgrades = f.Find("upgradable")) {
        const JsonFields u(*upgrades, f.PointerTo("upgradable"));
        if (const JsonValue* list = u.Find("upgradables")) {
            const std::string where = u.PointerTo("upgradables");
            // Checked before items() is used, since the loop below relies on the value being an
            // array.
            if (!list->IsArray()) JsonFields::Mismatch(where, "an array", *list);
            for (std::size_t i = 0; i < list->items().size(); ++i) {
                const JsonFields e(list->items()[i], phx::JsonPointer(where, i));
                UpgradableSaver::Upgradable entry;
                e.Read("id", entry.id);
                e.Read("level", entry.level);
                entry.unknown = Unknown(list->items()[i], {"id", "level"});
                // Pushed directly instead of through Get, which keeps the entries in file order
                // along with their own unknown members.
                d.upgradable.upgradables.push_back(std::move(entry));
            }
        }
        d.upgradable.unknown = Unknown(*upgrades, {"upgradables"});
    }
    f.Read("Coins", d.Coins);
    f.Read("gameRuns", d.gameRuns);
    f.Read("levelId", d.levelId);
    // The enum is read through an integer that starts at the default, and is assigned only when
    // the read reports a value. Numbers outside the named enumerators, such as 7, are kept and
    // written back as they are.
    std::int32_t quality = static_cast<std::int32_t>(d.renderSettings);
    if (f.Read("renderSettings", quality)) d.renderSettings = static_cast<QualitySettingsType>(quality);
    // This list must match the keys read above: a known key left out of it would also be stored as
    // unknown.
    d.unknown = Unknown(json,
                        {"tutorialCompleted", "music", "sound", "vibration", "skinsManager", "upgradable", "Coins",
                         "gameRuns", "levelId", "renderSettings"});
    return d;
}

PlayerData PlayerData::FromJsonText(std::string_view text) { return FromJson(JsonValue::Parse(text)); }
