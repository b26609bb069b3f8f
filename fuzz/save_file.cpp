// The save file: any bytes at the save's path either load as a record or are refused with
// SaveFileError naming the file. A record that loads saves and loads back to the same record.
// Each input is tried twice: as the file's bytes, and as the plaintext of a well-made file, so that
// the record reader is reached without the fuzzer having to forge DES ciphertext.
#include "fuzz/fuzz_target.h"
#include "game/progress/DES.h"
#include "game/progress/UserPreferences.h"

#include <string>

namespace {

const std::string kPath = "fuzz/userPreferences.dat";

void CheckDecode(std::string_view fileText) {
    PlayerData record;
    try {
        record = UserPreferences::Decode(fileText, kPath);
    } catch (const SaveFileError& e) {
        PHX_FUZZ_CHECK(std::string_view(e.what()).starts_with(kPath + ": "), "the error does not name the file");
        return;
    } catch (const std::exception& e) {
        phx::fuzz::Fail(std::string("an error that is not SaveFileError: ") + e.what());
    }
    try {
        const std::string json = record.ToJsonText();
        const PlayerData again = UserPreferences::Decode(UserPreferences::Encode(record), kPath);
        PHX_FUZZ_CHECK(again.ToJsonText() == json, "a loaded record does not survive a save and a load");
    } catch (const std::exception& e) {
        phx::fuzz::Fail(std::string("a loaded record cannot be saved and loaded again: ") + e.what());
    }
}

}  // namespace

PHX_FUZZ_TARGET(save_file) {
    const std::string_view bytes = phx::fuzz::AsText(data, size);
    CheckDecode(bytes);
    CheckDecode(DES::EncryptToBase64(bytes, UserPreferences::DESKey));
    return 0;
}
