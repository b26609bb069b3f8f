// The data folder's location, and whole-file reads and atomic writes.

#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace phx;

namespace {

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, because setenv and unsetenv may
    // invalidate the pointer that getenv returned. An absent value unsets the variable, which is
    // not the same as setting it to an empty string.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that was not set before is unset again, so the environment ends as it began even
    // when a test leaves early.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable was unset at construction, which the destructor must tell apart from
    // a variable set to "".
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
    // A given folder is used as it is, less its trailing slash, and wins over both variables. An
    // absolute XDG value gets "/phalanx" added, HOME gets "/.local/share/phalanx", and with
    // neither the folder is relative to the working directory.
    const Case cases[] = {
        {"/tmp/given/", "/xdg", "/home/u", "/tmp/given"},
        {"", "/xdg/", "/home/u", "/xdg/phalanx"},
        {"", "relative/xdg", "/home/u", "/home/u/.local/share/phalanx"},  // relative XDG values are ignored
        {"", std::nullopt, "/home/u", "/home/u/.local/share/phalanx"},
        {"", std::nullopt, std::nullopt, "./phalanx-data"},
    };
    for (const Case& c : cases) {
        // Both guards end with each pass of the loop, so no case sees the variables of the one
        // before.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        Storage::SetDataDir(c.given);
        EXPECT_EQ(Storage::DataDir(), c.expected) << "given '" << c.given << "'";
    }
    // The folder is shared by the whole process, so it is cleared for the tests that follow.
    Storage::SetDataDir("");
}

TEST(StorageDataDir, AScratchFolderCoversThePathsInsideItOnly) {
    struct Case {
        std::string dir;
        bool scratch;
        std::string path;
        bool inside;
    };
    // A plain prefix comparison would wrongly accept "/tmp/run-10/save.dat" for "/tmp/run-1"; the
    // match has to end at a separator. A trailing slash on the folder makes no difference.
    const Case cases[] = {
        {"/tmp/run-1", true, "/tmp/run-1/save.dat", true},
        {"/tmp/run-1/", true, "/tmp/run-1/logs/a.log", true},
        {"/tmp/run-1", true, "/tmp/run-10/save.dat", false},  // a sibling that shares the prefix
        {"/tmp/run-1", true, "/tmp/run-1", false},  // the folder itself
        {"/tmp/run-1", true, "save.dat", false},
        {"/tmp/run-1", false, "/tmp/run-1/save.dat", false},  // a player's folder is never scratch
        {"", true, "./phalanx-data/save.dat", false},  // nor the default one
    };
    for (const Case& c : cases) {
        Storage::SetDataDir(c.dir, c.scratch);
        EXPECT_EQ(Storage::InScratch(c.path), c.inside) << c.dir << (c.scratch ? " (scratch) " : " ") << c.path;
        // The flag counts only together with a folder: an empty folder asked for as scratch is
        // still not scratch.
        EXPECT_EQ(Storage::DataDirIsScratch(), c.scratch && !c.dir.empty()) << c.dir;
    }
    Storage::SetDataDir("");
    EXPECT_FALSE(Storage::DataDirIsScratch());
}

TEST(StorageJoinPath, OneSeparatorBetweenNonEmptyParts) {
    EXPECT_EQ(Storage::JoinPath("/data", "f.dat"), "/data/f.dat");
    // Slashes on both sides of the joint collapse into one.
    EXPECT_EQ(Storage::JoinPath("/data/", "/f.dat"), "/data/f.dat");
    EXPECT_EQ(Storage::JoinPath("/data", ""), "/data");
    EXPECT_EQ(Storage::JoinPath("", "f.dat"), "f.dat");
    // The root is the case where stripping the trailing slash leaves nothing, yet the result must
    // stay absolute.
    EXPECT_EQ(Storage::JoinPath("/", "f.dat"), "/f.dat");
}

TEST(StorageFiles, WriteCreatesFoldersAndReplacesWholeFile) {
    test::TempDataDir dir;
    const std::string path = dir.File("a/b/file.txt");
    EXPECT_FALSE(Storage::FileExists(path));
    // Neither "a" nor "a/b" exists yet, so the write has to create both folders.
    Storage::WriteFileAtomic(path, "first, longer content");
    EXPECT_TRUE(Storage::FileExists(path));
    // The new content is shorter than the old, so overwriting in place without cutting would leave
    // a tail; the size of 6 rules that out.
    Storage::WriteFileAtomic(path, "second");
    EXPECT_EQ(Storage::ReadFile(path), "second");
    EXPECT_EQ(Storage::ReadFile(path).size(), 6u);
    // The explicit length of 8 carries the zero byte and what follows it; without it the string
    // would end after "with".
    Storage::WriteFileAtomic(path, std::string("with\0nul", 8));
    EXPECT_EQ(Storage::ReadFile(path), std::string("with\0nul", 8));
}

TEST(StorageFiles, FailedWriteLeavesThePreviousFileAndNoTemporaryFile) {
    test::TempDataDir dir;
    const std::string path = dir.File("save.dat");
    Storage::WriteFileAtomic(path, "good");

    std::string seenTemp;
    // The hook runs when the temporary file is complete but the target is still untouched, so
    // throwing here acts as a failure at the last moment before the rename.
    Storage::SetBeforeRenameHookForTests([&](const std::string& temp) {
        seenTemp = temp;
        EXPECT_EQ(Storage::ReadFile(temp), "new bytes");  // the temporary file was written whole
        throw StorageError(temp + ": simulated failure");
    });
    EXPECT_THROW(Storage::WriteFileAtomic(path, "new bytes"), StorageError);
    // The hook refers to locals of this test and would make each later write fail, so it has to be
    // taken out again.
    Storage::SetBeforeRenameHookForTests(nullptr);

    // The temporary name begins with the target's full path, which puts both in one folder. A
    // rename can replace a file in one step only within a file system.
    EXPECT_EQ(seenTemp.rfind(path, 0), 0u) << "the temporary file lies beside the target: " << seenTemp;
    EXPECT_EQ(Storage::ReadFile(path), "good");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.dat"});
}

TEST(StorageFiles, WritesIntoAScratchFolderStillReplaceWholeFilesOrNothing) {
    test::TempDataDir dir;
    // From here the target lies inside the scratch folder, and the same promise has to hold there
    // as for an ordinary folder.
    Storage::SetDataDir(dir.path(), true);
    const std::string path = dir.File("save.dat");
    Storage::WriteFileAtomic(path, "good");
    Storage::SetBeforeRenameHookForTests([&](const std::string& temp) {
        EXPECT_EQ(Storage::ReadFile(temp), "new bytes");
        throw StorageError(temp + ": simulated failure");
    });
    EXPECT_THROW(Storage::WriteFileAtomic(path, "new bytes"), StorageError);
    Storage::SetBeforeRenameHookForTests(nullptr);
    EXPECT_EQ(Storage::ReadFile(path), "good");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.dat"});
    // After the failure and the removal of the hook, an ordinary write to the same path goes
    // through.
    Storage::WriteFileAtomic(path, "replaced");
    EXPECT_EQ(Storage::ReadFile(path), "replaced");
}

TEST(StorageFiles, ErrorsNameTheFile) {
    test::TempDataDir dir;
    const std::string missing = dir.File("missing.dat");
    try {
        Storage::ReadFile(missing);
        // FAIL leaves the test at once, while the ADD_FAILURE used in loops lets it continue.
        FAIL() << "reading a missing file must throw";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // A folder where the file should be: the rename fails, the folder stays, nothing is left over.
    const std::string blocked = dir.File("blocked");
    // Writing a file below this path creates "blocked" as a folder that is not empty, so no file
    // can be renamed over it.
    Storage::WriteFileAtomic(blocked + "/inner", "x");
    try {
        Storage::WriteFileAtomic(blocked, "y");
        FAIL() << "replacing a folder must throw";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
    }
    // A single name in the listing shows that the temporary file of the failed write was removed.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"blocked"});
}

TEST(StorageFiles, AppendAndMove) {
    test::TempDataDir dir;
    const std::string log = dir.File("log.jsonl");
    // The first append creates the file.
    Storage::AppendToFile(log, "one\n");
    Storage::AppendToFile(log, "two\n");
    EXPECT_EQ(Storage::ReadFile(log), "one\ntwo\n");

    const std::string other = dir.File("other");
    Storage::WriteFileAtomic(other, "taken");
    // A bare rename would silently replace the target, so MoveFile has to refuse an existing one;
    // the content check below shows that it was left alone.
    EXPECT_THROW(Storage::MoveFile(log, other), StorageError);
    EXPECT_EQ(Storage::ReadFile(other), "taken");
    Storage::MoveFile(log, dir.File("moved"));
    EXPECT_FALSE(Storage::FileExists(log));
    EXPECT_EQ(Storage::ReadFile(dir.File("moved")), "one\ntwo\n");
}

TEST(StorageFiles, ReadRefusesWhatIsNotAPlainFileWithoutWaitingAndFilesAboveTheLimit) {
    test::TempDataDir dir;
    const std::string folder = dir.File("folder"), fifo = dir.File("fifo"), big = dir.File("big");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would hang here
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {{folder, "a folder"}, {fifo, "a named pipe"}, {"/dev/null", "a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Exists accepts whatever kind of entry the path names, while FileExists accepts only a
        // plain file, so the two differ for all three cases.
        EXPECT_TRUE(Storage::Exists(c.path));
        EXPECT_FALSE(Storage::FileExists(c.path));
        try {
            Storage::ReadFile(c.path);
            ADD_FAILURE() << "must throw";
        } catch (const NotAPlainFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.path + ": not a plain file (" + c.kind + ")");
        }
    }
    Storage::WriteFileAtomic(big, std::string(100, 'x'));
    // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99.
    EXPECT_EQ(Storage::ReadFile(big, 100).size(), 100u);
    try {
        Storage::ReadFile(big, 99);
        ADD_FAILURE() << "must throw";
    } catch (const StorageError& e) {
        EXPECT_EQ(std::string(e.what()), big + ": the file has 100 bytes, more than the 99 it may have");
    }
}

TEST(StorageFiles, AnAppendThatFailsPartWayIsCutOff) {
    test::TempDataDir dir;
    const std::string log = dir.File("analytics.jsonl");
    Storage::AppendToFile(log, "{\"kit\":\"one\"}\n");
    // A file-size limit stands for a full disk: the write stops part-way through the line.
    ::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored from here on because its default action would end the test process; when
    // ignored, the write past the limit returns an error instead.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // The first line takes 14 bytes, so a limit of 20 leaves room for 6 of the next line's 24.
    // Only the soft limit is lowered, which lets the process raise it again.
    limit.rlim_cur = 20;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_THROW(Storage::AppendToFile(log, "{\"kit\":\"publisher_kit\"}\n"), StorageError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, SIG_DFL);
    // Had the 6 bytes stayed, this line would be glued to them and both records would be
    // unreadable.
    Storage::AppendToFile(log, "{\"kit\":\"three\"}\n");
    EXPECT_EQ(Storage::ReadFile(log), "{\"kit\":\"one\"}\n{\"kit\":\"three\"}\n");
}

TEST(StorageFiles, LeftoverTemporariesOfGoneProcessesAreRemovedOthersStay) {
    test::TempDataDir dir;
    // The child ends at once, and _exit keeps it from flushing output buffers or running exit
    // handlers copied from the parent. Once waitpid has collected it, its number belongs to no
    // process; until then it would still exist as a zombie.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string save = dir.File("userPreferences.dat");
    // A temporary name is the target's path, ".tmp-", the number of the writing process, a dash
    // and a counter.
    const std::string dead = save + ".tmp-" + std::to_string(gone) + "-3";
    // The parent process stands for another program that is still writing, so its temporary file
    // must not be taken away.
    const std::string live = save + ".tmp-" + std::to_string(::getppid()) + "-0";
    const std::string mine = save + ".tmp-" + std::to_string(::getpid()) + "-1";
    // This one is also from the ended process but belongs to a different target, so cleaning up
    // for the first must not touch it.
    const std::string otherFile = dir.File("other.dat.tmp-" + std::to_string(gone) + "-0");
    // What follows ".tmp-" here is no process number, so the file cannot be taken for a leftover.
    const std::string notOurs = save + ".tmp-notes";
    for (const std::string& p : {save, dead, live, mine, otherFile, notOurs}) Storage::WriteFileAtomic(p, "x");
    Storage::RemoveLeftoverTemporaries(save);
    EXPECT_FALSE(Storage::Exists(dead));
    for (const std::string& p : {save, live, mine, otherFile, notOurs}) EXPECT_TRUE(Storage::Exists(p)) << p;
}
