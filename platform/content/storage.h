#pragma once
// The persistent data folder and whole-file access to the files in it.
//
// Guarantees:
// - DataDir() is the folder given with SetDataDir (the `--data-dir` option) when one was given,
//   otherwise $XDG_DATA_HOME/phalanx when XDG_DATA_HOME is an absolute path, otherwise
//   $HOME/.local/share/phalanx (./phalanx-data when HOME is unset too). It has no trailing separator.
// - WriteFileAtomic replaces a file as a whole or not at all: a crash, a full disk or a failed write
//   leaves the previous file as it was. Readers see either the old bytes or the new ones.
// - A data folder set as scratch (a headless run's temporary folder, removed when the run ends): writes
//   into it are not flushed to the disk. Readers and crashes of the process still see whole files,
//   old or new; only a power cut may lose what the run wrote, which it would not have kept anyway.
// - Every failure throws StorageError, whose text names the file and says what went wrong.
// Assumes: a POSIX file system, where rename() within one folder atomically replaces the target.
//
// Algorithm of the atomic write: create a new temporary file beside the target (same folder, so the
// rename cannot cross file systems), write all bytes, flush and fsync it, close it, rename it over
// the target, then fsync the folder so that the rename itself survives a power cut. On any failure
// the temporary file is removed and the target is untouched. The temporary file is named
// "<target>.tmp-<pid>-<n>", so one that a killed process left can be told from a live one.
//
// Data: one process-wide setting (the data folder given on the command line).

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace phx {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Something other than a plain file (a folder, a named pipe, a device) where a file is read.
class NotAPlainFileError : public StorageError {
public:
    using StorageError::StorageError;
};

namespace Storage {

// The folder given on the command line; an empty text goes back to the default folder. `scratch`:
// a folder made for one run and removed after it (see above).
void SetDataDir(std::string dir, bool scratch = false);
// Whether the folder set is a scratch one.
bool DataDirIsScratch();
// Whether `path` lies inside a scratch data folder.
bool InScratch(std::string_view path);
// The persistent data folder, without a trailing separator. It may not exist yet; writes create it.
std::string DataDir();
// The folder given with SetDataDir; empty when none is set (DataDir() is then the default).
std::string ConfiguredDataDir();

// Joins two path parts with exactly one separator between non-empty parts.
std::string JoinPath(std::string_view a, std::string_view b);

// Whether a regular file exists at `path` (following symbolic links).
bool FileExists(const std::string& path);
// Whether anything at all is at `path`: a file, a folder, a pipe, a link (even a broken one).
bool Exists(const std::string& path);

// The whole content of the file. Anything but a plain file is refused with NotAPlainFileError,
// without waiting (a named pipe with no writer does not block); so is a file above `maxBytes`.
std::string ReadFile(const std::string& path, std::size_t maxBytes = static_cast<std::size_t>(-1));

// Replaces (or creates) the file with `content`, atomically; creates missing parent folders.
void WriteFileAtomic(const std::string& path, std::string_view content);

// Appends `text` to the end of the file, creating it (and missing parent folders) when needed. An
// append that fails part-way is cut off again, so the file ends where it ended before.
void AppendToFile(const std::string& path, std::string_view text);

// Removes the temporary files that atomic writes of `path` left behind in processes that are gone
// (killed during a write); those of running processes stay. Failures are ignored: it only tidies.
void RemoveLeftoverTemporaries(const std::string& path);

// Renames a file; fails when `to` exists already.
void MoveFile(const std::string& from, const std::string& to);

// The data folder held by one game for its life: an advisory lock (flock) on the file "phalanx.lock"
// inside it, so that two games never play on one save (each would write its own record over the
// other's). Released when the object goes, or when the process ends however it ends.
class FolderInUseError : public StorageError {
public:
    using StorageError::StorageError;
};
class FolderLock {
public:
    // Takes the lock, making the folder when needed. Held by another process: waits for it with
    // `wait`, otherwise throws FolderInUseError naming the folder.
    FolderLock(const std::string& folder, bool wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// For tests: called with the temporary file's path after it has been written, synced and closed,
// just before the rename. A hook that throws makes the write fail at that point.
void SetBeforeRenameHookForTests(std::function<void(const std::string& tempPath)> hook);

}  // namespace Storage
}  // namespace phx
