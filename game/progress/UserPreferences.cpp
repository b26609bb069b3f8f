/*
 * Moves the player's record between memory and an encrypted file. Creation sets the defaults and
 * then loads over them; loading goes through ReadSaveFile and Decode, which turn storage,
 * decryption and JSON faults into one SaveFileError, so that Load has a single place to recover.
 * Saving runs the opposite way through Encode and an atomic write, and its errors are passed on to
 * the caller.
 */
#include "game/progress/UserPreferences.h"

#include "platform/kits/crypto.h"
#include "platform/content/json.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"
#include "platform/content/storage.h"

#include <chrono>
#include <ctime>

namespace {

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // UTC with fixed-width fields from year to second, so the names of files kept aside sort by
    // time.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

void UserPreferences::OnCreate() {
    playerData = PlayerData{};
    Load();
}

std::string UserPreferences::SavePath() const { return phx::Storage::DataDir() + userPreferencesFile; }

std::string UserPreferences::Encode(const PlayerData& data, std::string_view key) {
    return DES::EncryptToBase64(data.ToJsonText(), key);
}

PlayerData UserPreferences::Decode(std::string_view fileText, const std::string& path, std::string_view key) {
    // Tested first so that an empty file is reported as such and not as a decryption fault.
    if (fileText.empty()) throw SaveFileError(path + ": the file is empty");
    try {
        return PlayerData::FromJsonText(DES::DecryptFromBase64(fileText, key));
    } catch (const phx::CryptoError& e) {
        throw SaveFileError(path + ": " + e.what());
    } catch (const phx::JsonError& e) {
        throw SaveFileError(path + ": " + e.what());
    }
}

PlayerData UserPreferences::ReadSaveFile(const std::string& path, std::string_view key) {
    std::string text;
    try {
        text = phx::Storage::ReadFile(path);
    } catch (const phx::NotAPlainFileError& e) {
        throw SaveFileError(e.what());
    } catch (const phx::StorageError& e) {
        throw SaveFileError(e.what(), /*unreadable=*/true);
    }
    return Decode(text, path, key);
}

void UserPreferences::Load() {
    const std::string path = SavePath();
    phx::Storage::RemoveLeftoverTemporaries(path);
    if (!phx::Storage::Exists(path)) {
        phx::log::Info("User Preferences not exists");
        return;
    }
    try {
        // The assignment happens only once the whole file has been decoded, so a throw leaves the
        // current record untouched.
        playerData = ReadSaveFile(path);
    } catch (const SaveFileError& e) {
        phx::log::Error(std::string("User Preferences cannot be loaded: ") + e.what());
        KeepAside(path, e.unreadable() ? "unreadable" : "damaged");
    }
}

void UserPreferences::KeepAside(const std::string& path, const char* why) {
    const std::string base = path + "." + why + "-" + UtcStamp();
    std::string aside = base;
    // Two files set aside within the same second would share a name; the second one gets "-2", the
    // next "-3".
    for (int n = 2; phx::Storage::Exists(aside) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
    try {
        phx::Storage::MoveFile(path, aside);
        phx::log::Error(std::string("The ") + why + " save file is kept as " + aside + "; the game goes on without it");
    } catch (const phx::StorageError& e) {
        phx::log::Error(std::string("The ") + why +
                        " save file cannot be kept aside (the next save replaces it): " + e.what());
    }
}

void UserPreferences::SaveLocal() {
    // Set before the write, because an exception from encoding or writing skips the last line and
    // must leave the flag true.
    lastSaveFailed_ = true;
    phx::Storage::WriteFileAtomic(SavePath(), Encode(playerData));
    lastSaveFailed_ = false;
}

void UserPreferences::Clear() {
    // Memory is reset before the write, so if Save throws, the new record is in use while the old
    // file remains on disk.
    playerData = PlayerData{};
    Save();
}

PHX_REGISTER_COMPONENT(UserPreferences, [](auto& t) {
    t.Field("userPreferencesFile", &UserPreferences::userPreferencesFile);
    t.Operation("Save", &UserPreferences::Save);
    t.Operation("Clear", &UserPreferences::Clear);
});
