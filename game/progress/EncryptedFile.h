#pragma once
// Encrypted text files in the persistent data folder, under a key of their own (a build setting:
// PHALANX_ENCRYPTED_FILE_KEY; empty means the game's historical key). Writes are atomic.

#include "game/progress/DES.h"

#include <string>
#include <string_view>

#ifndef PHALANX_ENCRYPTED_FILE_KEY
#define PHALANX_ENCRYPTED_FILE_KEY ""
#endif

class EncryptedFile {
public:
    static constexpr std::string_view KEY = std::string_view(PHALANX_ENCRYPTED_FILE_KEY).empty()
        ? std::string_view("Wp3tZe8u")
        : std::string_view(PHALANX_ENCRYPTED_FILE_KEY);
    static_assert(DES::IsValidKey(KEY), "PHALANX_ENCRYPTED_FILE_KEY must be exactly 8 ASCII characters");
    static constexpr std::string_view DEEP_PATH = "";

    // The data folder, DEEP_PATH and the name, one separator between non-empty parts.
    static std::string GetPath(std::string_view fileName);
    static bool FileExists(std::string_view fileName);
    // The decrypted text, or the empty text when there is no file. Damaged files throw.
    static std::string ReadFile(std::string_view fileName);
    static void WriteFile(std::string_view fileName, std::string_view content);
};
