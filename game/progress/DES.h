#pragma once
// DES encryption of texts for the save files: DES-CBC with PKCS #7 padding, the key's 8 ASCII bytes
// serving also as the initialisation vector, and Base64 for the text form.
//
// Keys must be exactly 8 ASCII characters (std::invalid_argument otherwise). Damaged input throws
// phx::CryptoError saying what is wrong: "not Base64: ...", "bad padding or wrong key", ...

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DES {
public:
    static std::string EncryptToBase64(std::string_view message, std::string_view key);
    static std::string DecryptFromBase64(std::string_view base64, std::string_view key);

    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> messageBytes,
                                             std::span<const std::uint8_t> passwordBytes);
    static std::string Decrypt(std::span<const std::uint8_t> encryptedMessageBytes,
                               std::span<const std::uint8_t> passwordBytes);

    static constexpr bool IsValidKey(std::string_view key) {
        if (key.size() != 8) return false;
        for (char c : key)
            if (static_cast<unsigned char>(c) > 0x7f) return false;
        return true;
    }
};
