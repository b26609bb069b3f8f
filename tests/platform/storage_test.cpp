// The data folder's location, and whole-file reads and atomic writes.

#include "platform/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace phx;

namespace {

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    // Only the pointer is kept in name_, so the name must outlive the object; the string literals
    // passed in this file do.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string at once, because the setenv or unsetenv below may
        // invalidate the pointer getenv returned. An empty old_ means the variable was not set at
        // all, which the destructor restores with unsetenv rather than with an empty value.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(StorageDataDir, CommandLineFolderThenXdgThenHome) {
    struct Case {
        std::string given;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // The first row sets all three sources, so the given folder has to win over both variables; it
    // also loses its trailing slash. Each later row takes one source away, down to a folder
    // relative to the working directory.
    const Case cases[] = {
        {"/tmp/given/", "/xdg", "/home/u", "/tmp/given"},
        {"", "/xdg/", "/home/u", "/xdg/phalanx"},
        {"", "relative/xdg", "/home/u", "/home/u/.local/share/phalanx"},  // relative XDG values are ignored
        {"", std::nullopt, "/home/u", "/home/u/.local/share/phalanx"},
        {"", std::nullopt, std::nullopt, "./phalanx-data"},
    };
    for (const Case& c : cases) {
        // Both guards end with each pass of the loop, so every row starts from the process's own
        // environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        Storage::SetDataDir(c.given);
        EXPECT_EQ(Storage::DataDir(), c.expected) << "given '" << c.given << "'";
    }
    // The data folder is static state that outlives this test. An empty string, as in the later
    // rows, hands the choice back to the environment for the tests that follow.
    Storage::SetDataDir("");
}

TEST(StorageJoinPath, OneSeparatorBetweenNonEmptyParts) {
    EXPECT_EQ(Storage::JoinPath("/data", "f.dat"), "/data/f.dat");
    EXPECT_EQ(Storage::JoinPath("/data/", "/f.dat"), "/data/f.dat");
    EXPECT_EQ(Storage::JoinPath("/data", ""), "/data");
    EXPECT_EQ(Storage::JoinPath("", "f.dat"), "f.dat");
    // The root's own slash must survive the trimming, or the result would turn into a relative
    // path.
    EXPECT_EQ(Storage::JoinPath("/", "f.dat"), "/f.dat");
}

TEST(StorageFiles, WriteCreatesFoldersAndReplacesWholeFile) {
    test::TempDataDir dir;
    const std::string path = dir.File("a/b/file.txt");
    EXPECT_FALSE(Storage::FileExists(path));
    // The first content is longer than the second on purpose: overwriting in place without
    // truncating would leave its tail behind, and the size below would not be 6.
    Storage::WriteFileAtomic(path, "first, longer content");
    EXPECT_TRUE(Storage::FileExists(path));
    Storage::WriteFileAtomic(path, "second");
    EXPECT_EQ(Storage::ReadFile(path), "second");
    EXPECT_EQ(Storage::ReadFile(path).size(), 6u);
    // The explicit length of 8 keeps the bytes after the NUL; without it the string would end
    // after "with".
    Storage::WriteFileAtomic(path, std::string("with\0nul", 8));
    EXPECT_EQ(Storage::ReadFile(path), std::string("with\0nul", 8));
}

TEST(StorageFiles, FailedWriteLeavesThePreviousFileAndNoTemporaryFile) {
    test::TempDataDir dir;
    const std::string path = dir.File("save.dat");
    Storage::WriteFileAtomic(path, "good");

    std::string seenTemp;
    // The hook runs once the temporary file is complete and before it takes the target's name, so
    // throwing here stands for a failure at the last moment.
    Storage::SetBeforeRenameHookForTests([&](const std::string& temp) {
        seenTemp = temp;
        EXPECT_EQ(Storage::ReadFile(temp), "new bytes");  // the temporary file was written whole
        throw StorageError(temp + ": simulated failure");
    });
    EXPECT_THROW(Storage::WriteFileAtomic(path, "new bytes"), StorageError);
    // The hook is static and holds a reference to seenTemp, so it must be cleared before this test
    // returns or a later write would call into a dead variable.
    Storage::SetBeforeRenameHookForTests(nullptr);

    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also fails if the hook never ran, as seenTemp is then empty.
    EXPECT_EQ(seenTemp.rfind(path, 0), 0u) << "the temporary file lies beside the target: " << seenTemp;
    EXPECT_EQ(Storage::ReadFile(path), "good");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.dat"});
}

TEST(StorageFiles, ErrorsNameTheFile) {
    test::TempDataDir dir;
    const std::string missing = dir.File("missing.dat");
    try {
        Storage::ReadFile(missing);
        // FAIL returns from the test without throwing, so the handler below sees only what
        // ReadFile threw.
        FAIL() << "reading a missing file must throw";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // A folder where the file should be: the rename fails, the folder stays, nothing is left over.
    const std::string blocked = dir.File("blocked");
    // Writing a file inside it is what makes "blocked" a folder.
    Storage::WriteFileAtomic(blocked + "/inner", "x");
    try {
        Storage::WriteFileAtomic(blocked, "y");
        FAIL() << "replacing a folder must throw";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"blocked"});
}

TEST(StorageFiles, AppendAndMove) {
    test::TempDataDir dir;
    const std::string log = dir.File("log.jsonl");
    // No file exists yet, so the first append has to create it.
    Storage::AppendToFile(log, "one\n");
    Storage::AppendToFile(log, "two\n");
    EXPECT_EQ(Storage::ReadFile(log), "one\ntwo\n");

    const std::string other = dir.File("other");
    Storage::WriteFileAtomic(other, "taken");
    // A move onto an existing file is refused, and the source must stay intact because the move
    // below uses it again.
    EXPECT_THROW(Storage::MoveFile(log, other), StorageError);
    EXPECT_EQ(Storage::ReadFile(other), "taken");
    Storage::MoveFile(log, dir.File("moved"));
    EXPECT_FALSE(Storage::FileExists(log));
    EXPECT_EQ(Storage::ReadFile(dir.File("moved")), "one\ntwo\n");
}
