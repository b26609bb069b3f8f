// `phalanx save show` and `phalanx save reset`, run as the built binary on a temporary data folder.

#include "game/progress/PlayerData.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

class SaveCommandTest : public ::testing::Test {
protected:
    CommandResult Phalanx(const std::string& args) {
        const std::string out = scratch.File("out.txt"), err = scratch.File("err.txt");
        const std::string command = std::string("'") + PHALANX_BINARY + "' " + args + " --data-dir '" + data.path() +
            "' >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        CommandResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = phx::Storage::ReadFile(out);
        r.err = phx::Storage::ReadFile(err);
        return r;
    }
    std::string SaveFile() const { return data.path() + "/userPreferences.dat"; }

    phx::test::TempDataDir scratch;  // command output (declared first: `data` sets the data folder last)
    phx::test::TempDataDir data;
};

}  // namespace

TEST_F(SaveCommandTest, ResetWritesTheDefaultsAndShowPrintsThem) {
    const CommandResult reset = Phalanx("save reset");
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(UserPreferences::ReadSaveFile(SaveFile()), PlayerData{});

    PlayerData changed;
    changed.Coins = 1234;
    changed.upgradable.SetLevel("speed", 2);
    phx::Storage::WriteFileAtomic(SaveFile(), UserPreferences::Encode(changed));
    const CommandResult show = Phalanx("save show");
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, changed.ToJson().Dump(2) + "\n");
    EXPECT_NE(show.out.find("\n  \"Coins\": 1234,\n"), std::string::npos) << show.out;
}

TEST_F(SaveCommandTest, ShowOfADamagedFileFailsAndLeavesItAsItWas) {
    phx::Storage::WriteFileAtomic(SaveFile(), "not*base64");
    const CommandResult show = Phalanx("save show");
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find(SaveFile() + ": not Base64"), std::string::npos) << show.err;
    EXPECT_EQ(show.out, "");
    EXPECT_EQ(data.Names(), std::vector<std::string>{"userPreferences.dat"});
    EXPECT_EQ(phx::Storage::ReadFile(SaveFile()), "not*base64");
}

TEST_F(SaveCommandTest, ResetKeepsADamagedFileBeside) {
    phx::Storage::WriteFileAtomic(SaveFile(), "not*base64");
    const CommandResult reset = Phalanx("save reset");
    EXPECT_EQ(reset.status, 0) << reset.err;
    const auto names = data.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "userPreferences.dat");
    EXPECT_EQ(names[1].rfind("userPreferences.dat.damaged-", 0), 0u);
    EXPECT_EQ(phx::Storage::ReadFile(data.path() + "/" + names[1]), "not*base64");
    EXPECT_EQ(UserPreferences::ReadSaveFile(SaveFile()), PlayerData{});
}

TEST_F(SaveCommandTest, ResetOfAnUnwritableFolderFails) {
    // A file where the data folder should be: nothing can be written under it.
    phx::Storage::WriteFileAtomic(scratch.File("blocker"), "x");
    const std::string command = std::string("'") + PHALANX_BINARY + "' save reset --data-dir '" +
        scratch.File("blocker") + "/sub' >/dev/null 2>'" + scratch.File("err.txt") + "'";
    const int raw = std::system(command.c_str());
    // Seen while the command line is read: a bad value, before anything is written.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    const std::string err = phx::Storage::ReadFile(scratch.File("err.txt"));
    EXPECT_NE(err.find("--data-dir: '"), std::string::npos) << err;
    EXPECT_NE(err.find("is not a folder"), std::string::npos) << err;
    EXPECT_EQ(phx::Storage::ReadFile(scratch.File("blocker")), "x");
}

TEST_F(SaveCommandTest, ShowSaysWhenTheSaveIsNotAPlainFile) {
    phx::Storage::WriteFileAtomic(SaveFile() + "/inside", "x");
    const CommandResult show = Phalanx("save show");
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find(SaveFile() + ": not a plain file (a folder)"), std::string::npos) << show.err;
    EXPECT_EQ(data.Names(), std::vector<std::string>{"userPreferences.dat"});  // show changes nothing
}

namespace {

// Runs the binary as a user that may not read a file mode 0 (root may read anything): `nobody` when
// the tests run as root. Returns the exit status; stderr goes to `err`.
int RunWithoutReadPermission(const std::vector<std::string>& args, const std::string& err) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(out, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        std::vector<char*> argv{const_cast<char*>(PHALANX_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(PHALANX_BINARY, argv.data());
        ::_exit(91);
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

TEST_F(SaveCommandTest, AnUnreadableSaveIsReportedWithItsReasonAndKeptAsideBeforeAReset) {
    PlayerData mine;
    mine.Coins = 4321;
    phx::Storage::WriteFileAtomic(SaveFile(), UserPreferences::Encode(mine));
    ASSERT_EQ(::chmod(SaveFile().c_str(), 0), 0);
    ASSERT_EQ(::chmod(data.path().c_str(), 0777), 0);  // the other user may still add and rename files
    const std::string err = scratch.File("err.txt");
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0777), 0);
    // A checkout inside a private folder (a fresh clone under mktemp -d) keeps the other user from the
    // binary itself, which says nothing about the save.
    if (RunWithoutReadPermission({"--help"}, err) == 91)
        GTEST_SKIP() << "another user cannot run " << PHALANX_BINARY << " here (a folder above it is private)";

    EXPECT_EQ(RunWithoutReadPermission({"save", "show", "--data-dir", data.path()}, err), 1);
    EXPECT_NE(phx::Storage::ReadFile(err).find(SaveFile() + ": cannot open for reading: Permission denied"),
              std::string::npos)
        << phx::Storage::ReadFile(err);
    EXPECT_EQ(data.Names(), std::vector<std::string>{"userPreferences.dat"});

    EXPECT_EQ(RunWithoutReadPermission({"save", "reset", "--data-dir", data.path()}, err), 0)
        << phx::Storage::ReadFile(err);
    const auto names = data.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("userPreferences.dat.unreadable-", 0), 0u) << names[1];
    ASSERT_EQ(::chmod((data.path() + "/" + names[1]).c_str(), 0600), 0);
    EXPECT_EQ(UserPreferences::ReadSaveFile(data.path() + "/" + names[1]).Coins, 4321);  // nothing lost
    EXPECT_EQ(UserPreferences::ReadSaveFile(SaveFile()), PlayerData{});
}
