#pragma once
// The owner of the player's record: loads the save file when it is created, writes it on request.
// One process-wide instance, reached through Singleton<UserPreferences>::instance().
//
// The save file: the data folder followed by userPreferencesFile; its content is the Base64 text of
// the DES-CBC ciphertext (key and IV: the 8 ASCII bytes of DESKey, PKCS #7 padding) of the record's
// compact JSON text (PlayerData). DESKey is a build setting: PHALANX_DES_KEY, empty for the game's
// historical key.
//
// Saving is atomic: a failed write leaves the previous file whole, logs an error naming the file,
// and ends the operation that asked for the save. A file that cannot be loaded is logged (file and
// fault), kept beside so that the next save cannot destroy it, and the game goes on with the record
// it had (the defaults, at creation): as "<file>.damaged-<UTC time>" when its content is bad or it is
// not a plain file (a folder, a named pipe), as "<file>.unreadable-<UTC time>" when the system would
// not let it be read (permission, an I/O error). Loading also removes the temporary files that
// writes of killed processes left beside the save.

#include "game/progress/DES.h"
#include "game/progress/PlayerData.h"
#include "game/util/Singleton.h"

#include <stdexcept>
#include <string>
#include <string_view>

#ifndef PHALANX_DES_KEY
#define PHALANX_DES_KEY ""
#endif

// A save file that cannot be read or decoded; the text names the file and the fault.
class SaveFileError : public std::runtime_error {
public:
    explicit SaveFileError(const std::string& what, bool unreadable = false)
        : std::runtime_error(what), unreadable_(unreadable) {}
    // The system refused the read (the content itself may be fine); otherwise the content is bad.
    bool unreadable() const { return unreadable_; }

private:
    bool unreadable_;
};

class UserPreferences : public Singleton<UserPreferences> {
public:
    static constexpr std::string_view DESKey =
        std::string_view(PHALANX_DES_KEY).empty() ? std::string_view("mQ7v2Hxr") : std::string_view(PHALANX_DES_KEY);
    static_assert(DES::IsValidKey(DESKey), "PHALANX_DES_KEY must be exactly 8 ASCII characters");

    std::string userPreferencesFile = "/userPreferences.dat";
    PlayerData playerData;

    void OnCreate() override;

    // Replaces playerData with the saved record, when there is a save file.
    void Load();
    void Save() { SaveLocal(); }
    // Whether the last save failed (a full disk, a folder taken away): what is in memory is not on disk.
    bool lastSaveFailed() const { return lastSaveFailed_; }
    // Back to a new record, saved at once.
    void Clear();

    // The data folder followed by userPreferencesFile, unchanged.
    std::string SavePath() const;

    // The save format, without side effects (the `phalanx save` tools use these too).
    static std::string Encode(const PlayerData& data, std::string_view key = DESKey);
    // Throws SaveFileError "<path>: <fault>"; `path` only names the source in the text.
    static PlayerData Decode(std::string_view fileText, const std::string& path, std::string_view key = DESKey);
    static PlayerData ReadSaveFile(const std::string& path, std::string_view key = DESKey);

protected:
    void SaveLocal();

private:
    void KeepAside(const std::string& path, const char* why);
    bool lastSaveFailed_ = false;
};
