// The built binary's answers to bad command lines and to an output it cannot write, and a headless
// run's keeping away from the player's folder.

#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// What one run left behind. `status` stays -1 unless the shell exited normally, so it can't be
// mistaken for one of the exit codes the tests expect. Stdout isn't kept here: a test that wants
// it names a file and reads that itself.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the binary in `home` as HOME and the temporary folder, with stdout sent to `out`.
Outcome Phalanx(const phx::test::TempDataDir& home, const std::string& args, const std::string& out = "/dev/null") {
    // The error text is kept inside `home`, which the tests later list, so it has to be gone again
    // before this function returns.
    const std::string err = home.File("err.txt");
    // `out` goes in unquoted on purpose: "&-" must become `>&-`, which closes stdout, and quotes
    // would turn it into a file name. A path given here therefore can't hold spaces. The `cd`
    // makes relative paths in `args` land in `home`, and the empty XDG_DATA_HOME keeps the
    // caller's own value from reaching the binary.
    const std::string command = "cd '" + home.path() + "' && HOME='" + home.path() + "' TMPDIR='" + home.path() +
        "' XDG_DATA_HOME= '" + PHALANX_BINARY + "' " + args + " >" + out + " 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    Outcome r;
    // `system` returns a wait status, not the exit code: an exit with 2 has to be unpacked before
    // it compares equal to 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = phx::Storage::ReadFile(err);
    std::filesystem::remove(err);
    return r;
}

}  // namespace

TEST(CommandLine, EveryBadValueExitsWithTwoAndOneLineNamingTheOptionAndTheValue) {
    phx::test::TempDataDir home;
    // The shell reads `args`, so `''` passes an empty argument and `$(printf ...)` passes a raw
    // byte.
    const struct {
        const char* args;
        // Looked for anywhere in stderr. Where no option is at fault it is the word "argument" or
        // the command's name.
        const char* option;  // named in the message
        const char* value;  // quoted in the message
    } cases[] = {
        {"play --headless --level abc", "--level", "'abc'"},
        {"play --headless --level 0", "--level", "'0'"},
        {"play --headless --level 99999999999", "--level", "'99999999999'"},
        {"play --headless --level 100001", "--level", "'100001'"},
        {"play --headless --level 2x", "--level", "'2x'"},
        {"play --headless --level", "--level", "the value is missing"},
        {"play --headless --max-seconds nan", "--max-seconds", "'nan'"},
        {"play --headless --max-seconds inf", "--max-seconds", "'inf'"},
        {"play --headless --max-seconds 1e308", "--max-seconds", "'1e308'"},
        {"play --headless --max-seconds 3601", "--max-seconds", "'3601'"},
        {"play --headless --max-seconds -1", "--max-seconds", "'-1'"},
        {"play --headless --seed -1", "--seed", "'-1'"},
        {"play --headless --seed 4294967296", "--seed", "'4294967296'"},
        {"play --headless --data-dir --json", "--data-dir", "'--json'"},
        {"play --headless --data-dir ''", "--data-dir", "empty"},
        {"play --headless --input --json", "--input", "'--json'"},
        {"play --headless --input nowhere.txt", "--input", "'nowhere.txt'"},
        {"play --headless --input .", "--input", "'.'"},
        {"play --record --json", "--record", "'--json'"},
        {"play --headless --bogus", "argument", "--bogus"},
        {"save bogus", "argument", "bogus"},
        {"save", "save", "show or reset"},
        {"save show --data-dir -x", "--data-dir", "'-x'"},
        {"save show --data-dir", "--data-dir", "the value is missing"},
        {"bogus", "argument", "bogus"},
        // Paths of the wrong kind: a file or a path through one for a folder, a folder or a missing
        // folder for a file to write, and a window's files for a headless run.
        {"play --headless --data-dir /dev/null", "--data-dir", "'/dev/null' is not a folder"},
        {"play --headless --data-dir /dev/null/save", "--data-dir", "'/dev/null/save' is not a folder"},
        {"save reset --data-dir /dev/null", "--data-dir", "'/dev/null' is not a folder"},
        {"play --headless --record run.txt", "--record", "'run.txt'"},
        {"play --headless --watch", "--watch", "a headless run takes no --watch"},
        {"shot --level 1 --at 1 -o .", "--output", "'.' is a folder"},
        {"shot --level 1 --at 1 -o -x.png", "--output", "'-x.png'"},
        {"shot --level 1 --at 1 -o missing/x.png", "--output", "'missing/x.png'"},
        {"shot --level 1 --at -1 -o x.png", "--at", "'-1' is not a number from 0 to 3600"},
        {"bot --chart .", "--chart", "'.' is a folder"},
        {"bot --chart -c.svg", "--chart", "'-c.svg'"},
        {"bot --chart missing/c.svg", "--chart", "'missing/c.svg'"},
        {"bot --skill nan", "--skill", "'nan'"},
        {"bot --skill 1.5", "--skill", "'1.5' is not a number from 0 to 1"},
        {"play --headless --start nope", "--start", "'nope' is not a scene"},
        {"play --headless --start ''", "--start", "'' is not a scene"},
        {"play --headless --size 0x0", "--size", "'0x0' is not WIDTHxHEIGHT"},
        {"check ''", "check", "'' is not a file or folder"},
        {"check \"$(printf '\\377')\"", "check", "'\\xFF' is not a file or folder"},  // quoted, not the raw byte
    };
    // All cases share one `home`, so a file made by any of them is still there for the check after
    // the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = Phalanx(home, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.option), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.value), std::string::npos) << r.err;
        // The first newline must also be the last character. Empty output would pass this line
        // alone, as npos equals 0 - 1 in unsigned arithmetic, but the two searches above already
        // fail on it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_LT(r.err.size(), 300u) << r.err;
    }
    // Nothing was made from the bad values: no folder called --json, no data folder.
    EXPECT_EQ(home.Names(), std::vector<std::string>{});
}

TEST(CommandLine, AValueIsQuotedShortAndPrintable) {
    phx::test::TempDataDir home;
    // The shell's printf turns `\033` into an escape byte and `%0300d` into 300 zeros, so the
    // value is 5 + 300 = 305 bytes long.
    const Outcome r = Phalanx(home, "play --headless --level \"$(printf 'a\\033[2J%0300d' 0)\"");
    EXPECT_EQ(r.status, 2);
    // The escape byte must come out as the four characters `\x1B`, with the start of the value
    // kept.
    EXPECT_NE(r.err.find("'a\\x1B[2J000"), std::string::npos) << r.err;
    // The value alone is 305 bytes, so this holds only if the message cuts it.
    EXPECT_LT(r.err.size(), 300u) << r.err;
}

TEST(CommandLine, AResultThatCannotBeWrittenFails) {
    phx::test::TempDataDir home;
    // Two ways for output to fail: /dev/full opens but refuses every write for lack of space, and
    // `>&-` starts the binary with no stdout at all.
    for (const char* out : {"/dev/full", "&-"}) {
        SCOPED_TRACE(out);
        const Outcome play = Phalanx(home, "play --headless --max-seconds 0.5", out);
        EXPECT_NE(play.status, 0);
        EXPECT_NE(play.err.find("cannot write the result"), std::string::npos) << play.err;
        const Outcome show = Phalanx(home, "save show --data-dir data", out);
        EXPECT_NE(show.status, 0);
        for (const char* check : {"check", "check --types"}) {
            const Outcome r = Phalanx(home, check, out);
            // Exactly 1, which sets a failed write apart from the 2 of a bad command line.
            EXPECT_EQ(r.status, 1) << check;
            EXPECT_NE(r.err.find("cannot write the result"), std::string::npos) << check << ": " << r.err;
        }
    }
}

TEST(CommandLine, AHeadlessRunWithoutAFolderLeavesHomeAndTheTemporaryFolderAsTheyWere) {
    phx::test::TempDataDir home;
    // HOME and TMPDIR both point at `home`, so a folder left in either place shows up in the
    // listing below.
    const Outcome r = Phalanx(home, "play --headless --max-seconds 1 --json", home.File("out.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    // Shows that the run really played and reported; otherwise an empty folder would prove
    // nothing.
    EXPECT_NE(phx::Storage::ReadFile(home.File("out.txt")).find("\"level\": 1"), std::string::npos);
    // The test's own output file has to go before the listing, which expects no names at all.
    std::filesystem::remove(home.File("out.txt"));
    EXPECT_EQ(home.Names(), std::vector<std::string>{});  // no .local, no phalanx-run-* left
}
