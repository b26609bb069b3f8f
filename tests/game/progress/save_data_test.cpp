// The save record and its file: exact bytes, round trips, missing keys, failed writes, damaged files.

#include "game/progress/DES.h"
#include "game/progress/EncryptedFile.h"
#include "game/progress/PlayerData.h"
#include "game/progress/UserPreferences.h"
#include "platform/kits/crypto.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/content/storage.h"
#include "support/save_fixture.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using phx::log::Level;
using phx::log::LogCapture;

namespace {

// Pins the save format down to its bytes and then puts the file through what can go wrong with it.
// A record becomes JSON text, then DES ciphertext, then Base64 in userPreferences.dat; loading
// walks the same path backwards when a UserPreferences component is created. Creating a second
// component therefore stands in for a restart, and any file a test plants has to be in place
// before that. The expected texts serve both as results to compare with and as input to decode. A
// damaged file ends in default values and a renamed copy, while ReadSaveFile throws instead.
constexpr const char* kDefaultJson =
    R"({"tutorialCompleted":false,"music":true,"sound":true,"vibration":true,)"
    R"("skinsManager":{"unlockedSkins":[],"equipedSkin":""},"upgradable":{"upgradables":[]},)"
    R"("Coins":50,"gameRuns":0,"levelId":0,"renderSettings":0})";

// Made outside the project with OpenSSL 3.0 (single DES, CBC, PKCS #7, key = IV = "mQ7v2Hxr"):
//   printf %s "$JSON" | openssl enc -des-cbc -K 6d51377632487872 -iv 6d51377632487872
//       -provider legacy -provider default | base64 -w0
// where $JSON is kDefaultJson (210 bytes: 6 bytes of padding).
constexpr const char* kDefaultSave =
    "10F8tee20zP4YVS1BpnV/mrlImOP5AzkZVpBNvkUySdu+MUEGHPoQuIIPKnaBakGjKK8s9EhEgI00Fn/ZbVtUXIggApPi03VhxozH3Zc"
    "w+Juy98tKewD9bUd62HBne6s7LSEDEpZDlYM0HE6E0qyqjtzyw97cvn9xdG6iHoKj56WrhT0uOczHHsr4TxguNRz8A0ieR612Pi+zafx"
    "G1DXKLcUIiLYUoS0n7j0GdK3uLPBfs79mVl6dodvx/Ld4eDpIeBakTcznyjiYIQWqBwM8DKnsSxqVhuB";
// The same command for the default record with Coins 50000000: 216 bytes of JSON, a multiple of 8,
// so a whole block of eight 8s follows (224 bytes of ciphertext; openssl -d -nopad shows 0808...08).
constexpr const char* kRichSave =
    "10F8tee20zP4YVS1BpnV/mrlImOP5AzkZVpBNvkUySdu+MUEGHPoQuIIPKnaBakGjKK8s9EhEgI00Fn/ZbVtUXIggApPi03VhxozH3Zc"
    "w+Juy98tKewD9bUd62HBne6s7LSEDEpZDlYM0HE6E0qyqjtzyw97cvn9xdG6iHoKj56WrhT0uOczHHsr4TxguNRz8A0ieR612Pi+zafx"
    "G1DXKHgW45OMgiIxHv+ev3S1fb+QWYoJGnSBRjzZe0GRJ3RhUTPN3EPVXYmrKIxvyCAuw/AgIT9qZz+7DThNkRiulxI=";

// A record that differs from the default in nearly every field; `sound` keeps its default. The
// quotes and the non-ASCII letter in a skin id exercise JSON escaping, "speed" and "Speed" must
// stay two entries, and the negative Coins must come back with its sign.
PlayerData ChangedRecord() {
    PlayerData d;
    d.tutorialCompleted = true;
    d.music = false;
    d.vibration = false;
    d.skinsManager.Unlock("knight");
    d.skinsManager.Unlock("wizard \"ü\"");
    d.skinsManager.Equip("knight");
    d.upgradable.SetLevel("speed", 3);
    d.upgradable.SetLevel("Speed", 1);
    d.Coins = -7;
    d.gameRuns = 12;
    d.levelId = 41;
    d.renderSettings = QualitySettingsType::Medium;
    return d;
}

// An engine with a UserPreferences placed on an object of its own (its creation loads the file).
class SaveFileTest : public ::testing::Test {
protected:
    // Each call makes a new object with a component of its own, so a second call reads from disk
    // what the first one saved and shares no memory with it.
    UserPreferences& CreatePreferences() {
        phx::GameObject& o = engine.CreateObject("prefs");
        return o.AddComponent<UserPreferences>();
    }
    std::string SaveFile() const { return dir.File("userPreferences.dat"); }
    // Stores the text as given, without encoding, so a test can plant content that Save would not
    // produce. Call it before CreatePreferences, which does the loading.
    void WriteRaw(const std::string& text) { phx::Storage::WriteFileAtomic(SaveFile(), text); }

    // Declared before the engine, so the data folder exists before the engine is made and is
    // removed only after the engine is gone.
    phx::test::TempDataDir dir;
    phx::Engine engine;
};

}  // namespace

// Compares the text and not only the values, so a reordered key or a changed default shows up here
// before it reaches players' files.
TEST(PlayerDataJson, DefaultRecordTextIsExact) {
    EXPECT_EQ(PlayerData{}.ToJsonText(), kDefaultJson);
    EXPECT_EQ(PlayerData::FromJsonText(kDefaultJson), PlayerData{});
}

TEST(PlayerDataJson, SaveBytesMatchTheOutsideVectors) {
    EXPECT_EQ(UserPreferences::Encode(PlayerData{}), kDefaultSave);
    PlayerData rich;
    rich.Coins = 50000000;
    // Eight digits of Coins in place of two make 210 + 6 = 216 = 27 * 8 bytes. PKCS #7 then adds a
    // whole block, and the assertion stops the test if a changed record no longer reaches that
    // case.
    ASSERT_EQ(rich.ToJsonText().size() % 8, 0u);
    EXPECT_EQ(UserPreferences::Encode(rich), kRichSave);
    EXPECT_EQ(phx::crypto::Base64Decode(kRichSave).size(), rich.ToJsonText().size() + 8);
    EXPECT_EQ(UserPreferences::Decode(kRichSave, "vector"), rich);
    EXPECT_EQ(UserPreferences::Decode(kDefaultSave, "vector"), PlayerData{});
}

TEST(PlayerDataJson, MissingKeysKeepDefaultsAndUnknownKeysAreKeptForTheNextSave) {
    const PlayerData d = PlayerData::FromJsonText(
        R"({"music":false,"extra":{"x":[1,2]},"upgradable":{"upgradables":[{"id":"a"},{"level":4}]},"levelId":3})");
    PlayerData expected;
    expected.music = false;
    expected.levelId = 3;
    // Half-filled entries are kept, with the default for the missing part: no level gives 0 and no
    // id gives an empty id.
    expected.upgradable.upgradables = {{"a", 0}, {"", 4}};
    // Unknown keys take part in the comparison of records, so the expected record has to carry
    // them as well.
    expected.unknown.Set("extra", phx::JsonValue::Parse(R"({"x":[1,2]})"));
    EXPECT_EQ(d, expected);
    EXPECT_EQ(PlayerData::FromJsonText("{}"), PlayerData{});
    // A stored quality outside the enumeration is carried as it is (graphics quality ignores it).
    EXPECT_EQ(static_cast<int>(PlayerData::FromJsonText(R"({"renderSettings":7})").renderSettings), 7);
}

TEST(PlayerDataJson, ANewerVersionsKeysSurviveASaveUnchangedAtTheTopAndInsideRecords) {
    // What a newer version might write: keys of its own beside ours, in the record and inside the
    // nested ones.
    const std::string newer =
        R"({"tutorialCompleted":true,"season":{"pass":[1,2,3],"tier":"gold"},"music":true,"sound":true,)"
        R"("vibration":true,"skinsManager":{"unlockedSkins":["red"],"equipedSkin":"red","hats":["cap"]},)"
        R"("upgradable":{"upgradables":[{"id":"prize","level":2,"boost":0.5}],"resetAt":17},"Coins":90,)"
        R"("gameRuns":4,"levelId":6,"renderSettings":2,"friends":null})";
    PlayerData d = PlayerData::FromJsonText(newer);
    // 90 + 200 = 290, checked below: a known value must change while the foreign keys around it
    // stay as they were.
    d.Coins += 200;  // this version plays a level and saves
    const phx::JsonValue saved = phx::JsonValue::Parse(d.ToJsonText());
    EXPECT_EQ(*saved.Find("season"), phx::JsonValue::Parse(R"({"pass":[1,2,3],"tier":"gold"})"));
    // A key whose value is null must still be there, so the test asks for the key first and for
    // null second; a dropped key would fail.
    EXPECT_TRUE(saved.Find("friends") && saved.Find("friends")->IsNull());
    EXPECT_EQ(*saved.Find("skinsManager")->Find("hats"), phx::JsonValue::Parse(R"(["cap"])"));
    EXPECT_EQ(saved.Find("upgradable")->Find("resetAt")->AsInteger(), 17);
    EXPECT_EQ(saved.Find("upgradable")->Find("upgradables")->items()[0].Find("boost")->AsNumber(), 0.5);
    EXPECT_EQ(saved.Find("Coins")->AsInteger(), 290);
    // Known keys keep their order and bytes; the kept ones follow them.
    EXPECT_EQ(
        d.ToJsonText().rfind(
            R"({"tutorialCompleted":true,"music":true,"sound":true,"vibration":true,"skinsManager":{"unlockedSkins":["red"],"equipedSkin":"red","hats":["cap"]},)",
            0),
        0u)
        << d.ToJsonText();
    // A second pass through the text gives the same record, so the kept keys are neither lost nor
    // doubled.
    EXPECT_EQ(PlayerData::FromJsonText(d.ToJsonText()), d);
}

TEST(PlayerDataRecords, SkinsAndUpgradeLevels) {
    PlayerData d;
    d.skinsManager.Unlock("a");
    d.skinsManager.Unlock("b");
    d.skinsManager.Unlock("a");
    // Unlocking "a" again neither adds a second entry nor moves the first.
    EXPECT_EQ(d.skinsManager.unlockedSkins, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(d.skinsManager.IsUnlocked("b"));
    EXPECT_FALSE(d.skinsManager.IsUnlocked("B"));
    // Equipping does not check that the skin is unlocked; a caller that cares has to ask
    // IsUnlocked itself.
    d.skinsManager.Equip("never unlocked");
    EXPECT_TRUE(d.skinsManager.IsEquiped("never unlocked"));
    EXPECT_EQ(d.skinsManager.Equiped(), "never unlocked");

    auto& u = d.upgradable;
    EXPECT_EQ(u.GetLevel("speed"), 0);  // reading adds the entry
    ASSERT_EQ(u.upgradables.size(), 1u);
    u.Upgrade("Speed");  // another id: case matters
    u.Upgrade("speed");
    u.Upgrade("speed");
    // Entries stay in the order of first use. "speed" leads because the earlier GetLevel had
    // already added it at level 0, and its two upgrades then raise it to 2.
    EXPECT_EQ(u.upgradables, (std::vector<PlayerData::UpgradableSaver::Upgradable>{{"speed", 2}, {"Speed", 1}}));
    u.SetLevel("speed", INT32_MAX);
    u.Upgrade("speed");  // no upper bound; wraps without undefined behaviour
    EXPECT_EQ(u.GetLevel("speed"), INT32_MIN);
}

TEST_F(SaveFileTest, FirstStartRunsOnDefaultsAndTheFirstSaveCreatesTheFile) {
    // The capture has to exist before the component, because loading and its log messages happen
    // during creation.
    LogCapture log;
    UserPreferences& prefs = CreatePreferences();
    EXPECT_TRUE(log.Contains(Level::Info, "User Preferences not exists"));
    EXPECT_EQ(prefs.playerData, PlayerData{});
    EXPECT_EQ(prefs.SavePath(), SaveFile());
    prefs.Save();
    EXPECT_EQ(phx::Storage::ReadFile(SaveFile()), kDefaultSave);  // no newline, nothing else
}

TEST_F(SaveFileTest, ChangedRecordRoundTripsThroughTheFile) {
    UserPreferences& first = CreatePreferences();
    first.playerData = ChangedRecord();
    first.Save();
    UserPreferences& second = CreatePreferences();
    EXPECT_EQ(second.playerData, ChangedRecord());
    // Clear resets the record in memory and writes it out too: the file holds the default bytes
    // with no Save in between.
    second.Clear();
    EXPECT_EQ(second.playerData, PlayerData{});
    EXPECT_EQ(phx::Storage::ReadFile(SaveFile()), kDefaultSave);
}

TEST_F(SaveFileTest, FileWithoutAKeyLoadsThatFieldsDefault) {
    // Written the way another implementation would: the record's JSON with "Coins" removed.
    PlayerData d = ChangedRecord();
    // The JSON is rebuilt member by member because UserPreferences::Encode takes a whole record
    // and would write Coins again.
    phx::JsonValue json = d.ToJson();
    phx::JsonValue without = phx::JsonValue::Object();
    for (const auto& m : json.members())
        if (m.key != "Coins") without.Set(m.key, m.value);
    WriteRaw(DES::EncryptToBase64(without.Dump(), "mQ7v2Hxr"));

    UserPreferences& prefs = CreatePreferences();
    // The -7 of ChangedRecord went with its key, so the loaded record must show the default 50 and
    // keep all the other changed values.
    d.Coins = 50;
    EXPECT_EQ(prefs.playerData, d);
}

TEST_F(SaveFileTest, ReadingAnUnusedUpgradeAddsItAndTheNextSaveWritesIt) {
    UserPreferences& prefs = CreatePreferences();
    EXPECT_EQ(prefs.playerData.upgradable.GetLevel("power"), 0);
    prefs.Save();
    // The decrypted text is searched, not a reloaded record: calling GetLevel on that would add
    // the missing entry itself and hide a failure.
    const std::string json = DES::DecryptFromBase64(phx::Storage::ReadFile(SaveFile()), "mQ7v2Hxr");
    EXPECT_NE(json.find(R"("upgradable":{"upgradables":[{"id":"power","level":0}]})"), std::string::npos) << json;
}

TEST_F(SaveFileTest, FailedWriteLeavesThePreviousFileLoadable) {
    UserPreferences& prefs = CreatePreferences();
    prefs.playerData.levelId = 5;
    prefs.Save();

    prefs.playerData.levelId = 6;
    // The hook runs once the temporary file is written and before it is renamed over the save, so
    // throwing here imitates a disk error at the last moment at which the old file is still in
    // place.
    phx::Storage::SetBeforeRenameHookForTests(
        [](const std::string& temp) { throw phx::StorageError(temp + ": No space left on device (simulated)"); });
    EXPECT_THROW(prefs.Save(), phx::StorageError);
    // The hook belongs to Storage and not to this engine, so it must be taken out again or later
    // saves would fail too.
    phx::Storage::SetBeforeRenameHookForTests(nullptr);

    EXPECT_EQ(prefs.playerData.levelId, 6);  // memory unchanged
    // The abandoned temporary file has been removed as well.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"userPreferences.dat"});
    EXPECT_EQ(CreatePreferences().playerData.levelId, 5);
}

TEST(SaveFileDamage, DamagedFilesAreKeptBesideAndTheGameStartsOnDefaults) {
    struct Case {
        const char* name;
        std::string content;
        // The words expected in the log right after the file's path and a colon.
        const char* fault;
    };
    // Each row gets one step further through loading than the one before: content, Base64,
    // padding, JSON syntax, the kind of the top-level value, the kind of one field. A message from
    // an earlier step would mean the wrong check caught it.
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"not Base64", "this is not base64!", "not Base64"},
        {"wrong key", DES::EncryptToBase64(kDefaultJson, "Wp3tZe8u"), "bad padding or wrong key"},
        {"not JSON", DES::EncryptToBase64("{\"Coins\":", "mQ7v2Hxr"), "not JSON"},
        {"not an object", DES::EncryptToBase64("[1,2]", "mQ7v2Hxr"), "at the top level: expected an object"},
        {"wrong kind", DES::EncryptToBase64(R"({"Coins":"many"})", "mQ7v2Hxr"), "at /Coins: expected a 32-bit integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phx::test::TempDataDir dir;
        const std::string file = dir.File("userPreferences.dat");
        phx::Storage::WriteFileAtomic(file, c.content);

        phx::Engine engine;
        LogCapture log;
        UserPreferences& prefs = engine.CreateObject("prefs").AddComponent<UserPreferences>();
        EXPECT_EQ(prefs.playerData, PlayerData{});
        EXPECT_TRUE(log.Contains(Level::Error, file + ": " + c.fault))
            << (log.lines().empty() ? "" : log.lines()[0].text);

        const std::vector<std::string> names = dir.Names();
        ASSERT_EQ(names.size(), 1u);
        const std::string aside = names[0];
        EXPECT_EQ(aside.rfind("userPreferences.dat.damaged-", 0), 0u) << aside;
        // The suffix is a UTC time that changes with each run, so only its length is compared,
        // against a sample of the same shape.
        EXPECT_EQ(aside.size(), std::string("userPreferences.dat.damaged-20260101T000000Z").size()) << aside;
        // The damaged content is moved aside byte for byte, so it can still be examined or
        // recovered.
        EXPECT_EQ(phx::Storage::ReadFile(dir.File(aside)), c.content);
        EXPECT_TRUE(log.Contains(Level::Error, "kept as " + dir.File(aside)));

        prefs.playerData.Coins = 70;
        prefs.Save();  // a new file; the damaged one stays
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"userPreferences.dat", aside}));
        EXPECT_EQ(UserPreferences::ReadSaveFile(file).Coins, 70);
    }
}

TEST(SaveFileDamage, AnythingButAPlainFileIsKeptAsideAsDamagedAndTheNextSaveWorks) {
    // The pipe is the harder case: an ordinary blocking open for reading waits until someone
    // writes, so a loader that opened the path before checking its kind would hang here.
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a named pipe");
        phx::test::TempDataDir dir;
        const std::string file = dir.File("userPreferences.dat");
        if (folder)
            phx::Storage::WriteFileAtomic(file + "/inside", "kept");
        else
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);

        phx::Engine engine;
        LogCapture log;
        UserPreferences& prefs = engine.CreateObject("prefs").AddComponent<UserPreferences>();
        EXPECT_EQ(prefs.playerData, PlayerData{});
        EXPECT_TRUE(log.Contains(Level::Error, file + ": not a plain file"));
        const std::vector<std::string> names = dir.Names();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("userPreferences.dat.damaged-", 0), 0u) << names[0];
        if (folder) {
            // The folder is moved as a whole, with what was inside it.
            EXPECT_EQ(phx::Storage::ReadFile(dir.File(names[0]) + "/inside"), "kept");
        }

        prefs.playerData.Coins = 70;
        prefs.Save();
        // The damaged item no longer occupies the save's name, so the write succeeds and the
        // record can be read back.
        EXPECT_EQ(UserPreferences::ReadSaveFile(file).Coins, 70);
    }
}

TEST(SaveFileDamage, LoadingRemovesTemporariesThatAKilledWriteLeft) {
    phx::test::TempDataDir dir;
    // A child that exits at once and is then waited for yields the id of a process that has ended.
    // The leftover file below carries that id in its name, as one from a killed writer would.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    PlayerData d;
    d.Coins = 321;
    phx::Storage::WriteFileAtomic(dir.File("userPreferences.dat"), UserPreferences::Encode(d));
    phx::Storage::WriteFileAtomic(dir.File("userPreferences.dat.tmp-" + std::to_string(gone) + "-0"), "half");
    phx::Engine engine;
    UserPreferences& prefs = engine.CreateObject("prefs").AddComponent<UserPreferences>();
    EXPECT_EQ(prefs.playerData.Coins, 321);
    // The leftover is gone and the save beside it is untouched, as the 321 coins show.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"userPreferences.dat"});
}

TEST(SaveFileDamage, ReadSaveFileNamesTheFileAndChangesNothing) {
    phx::test::TempDataDir dir;
    const std::string file = dir.File("userPreferences.dat");
    try {
        // A missing file is an error for this direct read, whereas creating the component treats
        // it as a first start and uses defaults.
        UserPreferences::ReadSaveFile(file);
        ADD_FAILURE() << "a missing file must throw";
    } catch (const SaveFileError& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    phx::Storage::WriteFileAtomic(file, "@@@@");
    EXPECT_THROW(UserPreferences::ReadSaveFile(file), SaveFileError);
    // The unreadable file keeps its name: setting damaged files aside is part of the component's
    // loading and not of this function.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"userPreferences.dat"});
}

TEST(EncryptedFileTest, MissingFileReadsEmptyAndTextsRoundTrip) {
    phx::test::TempDataDir dir;
    EXPECT_EQ(EncryptedFile::GetPath("notes.txt"), dir.File("notes.txt"));
    EXPECT_FALSE(EncryptedFile::FileExists("notes.txt"));
    // A missing file and a file holding an empty text both read as "", so FileExists is the way to
    // tell them apart.
    EXPECT_EQ(EncryptedFile::ReadFile("notes.txt"), "");
    EncryptedFile::WriteFile("notes.txt", "hello");
    EXPECT_TRUE(EncryptedFile::FileExists("notes.txt"));
    // OpenSSL 3.0: printf %s hello | openssl enc -des-cbc -K 5770337454... (the bytes of "Wp3tZe8u") | base64
    EXPECT_EQ(phx::Storage::ReadFile(dir.File("notes.txt")), "vg636UmDk24=");
    EXPECT_EQ(EncryptedFile::ReadFile("notes.txt"), "hello");
    const std::string long_text(1000, 'x');
    // The second write replaces the first text completely. 1000 bytes are 125 blocks of 8, so this
    // covers chaining over many blocks and a full block of padding, where "hello" fits in one
    // block.
    EncryptedFile::WriteFile("notes.txt", long_text);
    EXPECT_EQ(EncryptedFile::ReadFile("notes.txt"), long_text);
}

namespace {
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SingletonAccessTest : public phx::test::SaveFixture {};
}  // namespace

TEST_F(SingletonAccessTest, FirstAccessLoadsTheFileAtOnceAndTheOwnerOutlivesSceneLoads) {
    PlayerData saved = ChangedRecord();
    // Written before the first instance() call, because that call creates the component and so
    // reads the file.
    phx::Storage::WriteFileAtomic(dir.File("userPreferences.dat"), UserPreferences::Encode(saved));
    phx::RegisterSceneBuilder("save-empty", [](phx::Engine&, phx::Scene&) {});
    engine.LoadSceneNow("save-empty");

    UserPreferences* prefs = UserPreferences::instance();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->playerData, saved);  // the first reader already sees the saved values
    // No test code placed this object: the access itself created it under this name.
    EXPECT_EQ(prefs->gameObject().name(), "(singleton) UserPreferences");

    // Loading a scene normally takes the old scene's objects with it. The extra frame gives any
    // delayed removal its chance before the pointer is compared.
    engine.LoadSceneNow("save-empty");
    engine.StepFrames(1);
    EXPECT_EQ(UserPreferences::instance(), prefs);
    EXPECT_EQ(UserPreferences::instance()->playerData.levelId, 41);
}
