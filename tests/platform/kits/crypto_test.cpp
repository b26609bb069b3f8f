// DES-CBC with PKCS #7 padding and Base64, against vectors made outside the project.

#include "platform/kits/crypto.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;
using phx::crypto::Bytes;

namespace {

const Bytes kKey = crypto::BytesOf("mQ7v2Hxr");

std::string EncryptToBase64(std::string_view text, const Bytes& key = kKey) {
    return crypto::Base64Encode(crypto::DesCbcEncrypt(crypto::BytesOf(text), key, key));
}

std::string DecryptFromBase64(std::string_view base64, const Bytes& key = kKey) {
    return crypto::TextOf(crypto::DesCbcDecrypt(crypto::Base64Decode(base64), key, key));
}

}  // namespace

// Vectors made with OpenSSL 3.0, key and IV both the key's bytes:
//   printf %s '<text>' | openssl enc -des-cbc -K 6d51377632487872 -iv 6d51377632487872
//       -provider legacy -provider default | base64 -w0      (one command line; 6d51... is "mQ7v2Hxr")
TEST(CryptoDes, MatchesOutsideVectors) {
    EXPECT_EQ(EncryptToBase64(""), "o1WO+FMYFeo=");  // empty text: one block of padding
    EXPECT_EQ(EncryptToBase64("12345678"), "e0w8kws3TGNRLM74ZJdPdg==");  // 8 bytes: a whole extra block
    EXPECT_EQ(DecryptFromBase64("e0w8kws3TGNRLM74ZJdPdg=="), "12345678");
    EXPECT_EQ(DecryptFromBase64("o1WO+FMYFeo="), "");
}

TEST(CryptoDes, PaddingAlwaysAddsOneToEightBytesAndRoundTrips) {
    for (std::size_t n = 0; n <= 17; ++n) {
        const std::string text(n, static_cast<char>('a' + n));
        const Bytes cipher = crypto::DesCbcEncrypt(crypto::BytesOf(text), kKey, kKey);
        EXPECT_EQ(cipher.size(), (n / 8 + 1) * 8) << n;
        EXPECT_EQ(crypto::TextOf(crypto::DesCbcDecrypt(cipher, kKey, kKey)), text) << n;
    }
}

TEST(CryptoDes, DamagedDataAndWrongKeysAreErrors) {
    const Bytes other = crypto::BytesOf("Wp3tZe8u");
    // The 8-byte vector above, decrypted with another key, ends in bytes that are no valid padding
    // (OpenSSL says "bad decrypt" for the same input).
    try {
        DecryptFromBase64("e0w8kws3TGNRLM74ZJdPdg==", other);
        FAIL() << "a wrong key must not decrypt";
    } catch (const CryptoError& e) {
        EXPECT_STREQ(e.what(), "bad padding or wrong key");
    }
    const Bytes cipher = crypto::Base64Decode("e0w8kws3TGNRLM74ZJdPdg==");
    EXPECT_THROW(crypto::DesCbcDecrypt(Bytes(cipher.begin(), cipher.begin() + 12), kKey, kKey), CryptoError);
    EXPECT_THROW(crypto::DesCbcDecrypt(Bytes{}, kKey, kKey), CryptoError);
    EXPECT_THROW(crypto::DesCbcEncrypt(Bytes{1}, crypto::BytesOf("short"), kKey), std::invalid_argument);
    EXPECT_THROW(crypto::DesCbcEncrypt(Bytes{1}, kKey, crypto::BytesOf("too long iv")), std::invalid_argument);
}

TEST(CryptoBase64, StandardVectors) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(crypto::Base64Encode(crypto::BytesOf(plain)), encoded);
        EXPECT_EQ(crypto::TextOf(crypto::Base64Decode(encoded)), plain);
    }
    const Bytes all = [] {
        Bytes b;
        for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
        return b;
    }();
    const std::string text = crypto::Base64Encode(all);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(crypto::Base64Decode(text), all);
}

TEST(CryptoBase64, WhiteSpaceIsSkippedAndEverythingElseIsAnError) {
    EXPECT_EQ(crypto::TextOf(crypto::Base64Decode("Zm9v\r\nYmFy\n")), "foobar");
    const char* bad[] = {"Zm9v!mFy", "Zm9", "Zg==Zg==", "Z===", "Zm9v\xc3\xa9", "Zh=="};
    for (const char* text : bad) {
        try {
            crypto::Base64Decode(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const CryptoError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("not Base64", 0), 0u) << e.what();
        }
    }
}
