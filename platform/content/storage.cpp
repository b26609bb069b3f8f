/*
 * Chooses the data folder, locks it between processes, and reads, replaces, appends to and moves
 * files. The configured folder, its scratch flag and a test hook are shared state behind one
 * mutex. Whole-file writes go to a temporary file that is flushed, closed and then renamed over
 * the target; scratch folders skip the flushing. RemoveLeftoverTemporaries recognises those
 * temporaries by the name WriteFileAtomic gives them, so the two must change together. Most
 * failures surface as exceptions that carry the path and the system's reason.
 */
#include "platform/content/storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace phx::Storage {
namespace {

// Guards the three accessors below, which return plain references and do no locking. The mutex is
// not recursive: InScratch, DataDir and the other public functions that lock it must not be called
// while it is held.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

std::string& ConfiguredDir() {
    static std::string dir;
    return dir;
}

bool& Scratch() {
    static bool scratch = false;
    return scratch;
}

std::function<void(const std::string&)>& BeforeRenameHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Stops at one character so that the root "/" survives; "/data//" becomes "/data".
std::string Trimmed(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Takes the error number as an argument because callers often close or unlink first, and those
// calls can overwrite errno.
[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
    throw StorageError(path + ": " + what + ": " + std::strerror(error));
}

// Creates the folder that will hold `path`, with its missing parents.
void MakeParentDirs(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part, and there is nothing to create for it.
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw StorageError(path + ": cannot create the folder " + parent.string() + ": " + ec.message());
}

// Writes all bytes, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // Interrupted before anything was written, so the same range is tried again.
            if (errno == EINTR) continue;
            // errno is left as write set it; callers save it before their cleanup.
            return false;
        }
        // A short write moves on by what was taken: if 4 of 10 bytes went out, the next call
        // offers the remaining 6.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// A rename changes the folder, not the file, so flushing the file alone does not make the new name
// survive a power loss.
void SyncFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {  // best effort: the rename has happened either way
        ::fsync(fd);
        ::close(fd);
    }
#ifdef __EMSCRIPTEN__
    // In a page the data folder is memory that the page copies to IndexedDB when asked.
    EM_ASM({
        if (Module.phalanxPersist) Module.phalanxPersist();
    });
#endif
}

}  // namespace

// Holds an exclusive flock for as long as the object lives. The lock belongs to the open
// descriptor, not to the file's existence, so a lock file left on disk blocks nobody.
FolderLock::FolderLock(const std::string& folder, bool wait) {
    std::error_code ec;
    // The error is not examined here: if the folder is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(folder, ec);
    const std::string path = JoinPath(folder, "phalanx.lock");
    // Close-on-exec keeps a started program from inheriting the descriptor, which would hold the
    // lock after this object is gone.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail(path, "cannot open the data folder's lock", errno);
    int r;
    // A signal can interrupt a waiting flock, so EINTR tries again. Without `wait`, LOCK_NB makes
    // a held lock fail at once with EWOULDBLOCK.
    while ((r = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {}
    if (r == 0) return;
    // Saved before close can change it. The destructor does not run when a constructor throws, so
    // the descriptor must be closed here.
    const int e = errno;
    ::close(fd_);
    fd_ = -1;
    if (e == EWOULDBLOCK)
        throw FolderInUseError(folder +
                               ": the data folder is in use by another game (wait for it with --wait-data-dir)");
    Fail(path, "cannot lock the data folder", e);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

void SetDataDir(std::string dir, bool scratch) {
    std::lock_guard lock(Mutex());
    // An empty argument clears the setting, and DataDir goes back to the environment.
    ConfiguredDir() = dir.empty() ? std::string() : Trimmed(std::move(dir));
    // Must follow the line above, as it tests the new folder. Scratch is never on without a
    // configured folder, so InScratch has a real prefix to compare.
    Scratch() = scratch && !ConfiguredDir().empty();
}

bool DataDirIsScratch() {
    std::lock_guard lock(Mutex());
    return Scratch();
}

// Compares text only, without resolving links or "..". With "/tmp/run" configured, "/tmp/run/a" is
// inside, while "/tmp/running" fails because the character after the prefix is not a slash. The
// size test comes first and keeps that index in range.
bool InScratch(std::string_view path) {
    std::lock_guard lock(Mutex());
    const std::string& dir = ConfiguredDir();
    return Scratch() && path.size() > dir.size() + 1 && path.substr(0, dir.size()) == dir &&
        (dir == "/" || path[dir.size()] == '/');
}

std::string ConfiguredDataDir() {
    std::lock_guard lock(Mutex());
    return ConfiguredDir();
}

// The first match wins: the configured folder, an absolute XDG_DATA_HOME, a non-empty HOME, then a
// folder under the working directory. XDG_DATA_HOME="/data/" gives "/data/phalanx". The folder is
// only named here, not created.
std::string DataDir() {
    {
        std::lock_guard lock(Mutex());
        if (!ConfiguredDir().empty()) return ConfiguredDir();
    }
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return Trimmed(std::string(xdg)) + "/phalanx";  // relative values are ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return Trimmed(std::string(home)) + "/.local/share/phalanx";
    return "./phalanx-data";
}

// Puts exactly one slash between the parts: "/data//" and "/a" give "/data/a", and "/" with "a"
// gives "/a". A leading slash in `b` does not restart the path, unlike std::filesystem's
// operator/.
std::string JoinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    std::size_t start = 0;
    while (start < b.size() && b[start] == '/') ++start;
    if (out != "/") out += '/';
    out.append(b.substr(start));
    return out;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts, while a folder or a dangling link
    // does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a folder or a dangling link counts too.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string ReadFile(const std::string& path, std::size_t maxBytes) {
    // Non-blocking, so that opening a named pipe returns at once; the check below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Opening a socket fails with ENXIO, before there is a descriptor to examine.
        if (errno == ENXIO) throw NotAPlainFileError(path + ": not a plain file (a socket or a device)");
        Fail(path, "cannot open for reading", errno);
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks hold for the very file that is read
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        Fail(path, "cannot read", e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw NotAPlainFileError(path + ": not a plain file (" + KindOf(st.st_mode) + ")");
    }
    // Refuses an oversized file before any of it is read; exactly maxBytes is allowed.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw StorageError(path + ": the file has " + std::to_string(st.st_size) + " bytes, more than the " +
                           std::to_string(maxBytes) + " it may have");
    }
    std::string out;
    char buffer[16384];
    // Reads until end of file instead of relying on st_size, which may be out of date by now. The
    // text exceeds the limit by at most one buffer before the loop gives up.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            Fail(path, "cannot read", e);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) {  // grew while being read
            ::close(fd);
            throw StorageError(path + ": the file has more than the " + std::to_string(maxBytes) +
                               " bytes it may have");
        }
    }
    ::close(fd);
    return out;
}

// Readers of `path` see either the old content or the complete new one, because rename swaps the
// file in one step. Each failure up to and including the rename leaves the old file in place.
void WriteFileAtomic(const std::string& path, std::string_view content) {
    MakeParentDirs(path);
    static std::atomic<unsigned> counter{0};
    // The temporary sits beside its target because rename cannot cross file systems. Process id
    // and counter keep writers apart: process 4120's first write of save.json uses
    // "save.json.tmp-4120-0".
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

    // O_EXCL fails if the name already exists, so no other file is overwritten.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail(path, "cannot create the temporary file " + temp, errno);
    if (!WriteAll(fd, content)) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(path, "cannot write the temporary file " + temp, e);
    }
    const bool durable = !InScratch(path);
    // Flushed before the rename; otherwise a power loss could leave the new name on a file whose
    // data never reached the disk.
    if (durable && ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(path, "cannot flush the temporary file " + temp, e);
    }
    // Some file systems report a delayed write error only on close, so its result counts as part
    // of the write.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        Fail(path, "cannot close the temporary file " + temp, e);
    }

    // Copied under the lock but called without it, so a hook may use functions that take the same
    // mutex.
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(Mutex());
        hook = BeforeRenameHook();
    }
    if (hook) {
        // A throwing hook ends the write just before the rename: the temporary goes, the target
        // stays, and the caller gets the hook's exception.
        try {
            hook(temp);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }

    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        Fail(path, "cannot replace the file", e);
    }
    if (durable) SyncFolder(path);
}

// Adds to the file in place, with no temporary and no flush to disk. O_APPEND puts each write at
// the current end of the file.
void AppendToFile(const std::string& path, std::string_view text) {
    MakeParentDirs(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) Fail(path, "cannot open for appending", errno);
    struct stat st {};
    // The size before writing is the point a failed append is cut back to.
    const bool sized = ::fstat(fd, &st) == 0;
    if (!WriteAll(fd, text)) {
        const int e = errno;
        // A half-written record would run into the next one; cut it off.
        if (sized && ::ftruncate(fd, st.st_size) != 0) {
            ::close(fd);
            Fail(path, "cannot append, and a part of the text stays at the end of the file", e);
        }
        ::close(fd);
        Fail(path, "cannot append", e);
    }
    ::close(fd);
}

// Cleans up after processes that ended between creating a temporary and renaming it. A folder that
// cannot be listed is passed over without an error.
void RemoveLeftoverTemporaries(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec);
    if (ec) return;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<pid>-<n>" after the prefix, digits only.
        const std::string rest = name.substr(prefix.size());
        // For "save.json.tmp-4120-0" the rest is "4120-0" and the dash is at 4. Forms such as
        // "-0", "4120-" or "1-2-3" are not ours and stay.
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() ||
            rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        // Zero and negative numbers mean process groups to kill, not one process. Our own id is
        // skipped because another thread may be writing that file now.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests whether the process exists; ESRCH alone proves
        // that it does not.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
        ::unlink(entry.path().c_str());
    }
}

void MoveFile(const std::string& from, const std::string& to) {
    struct stat st {};
    // rename would silently replace an existing target, so a taken name is refused first. lstat
    // makes a dangling link count as taken.
    if (::lstat(to.c_str(), &st) == 0) throw StorageError(to + ": cannot move " + from + " there: the name is taken");
    if (::rename(from.c_str(), to.c_str()) != 0) Fail(from, "cannot move to " + to, errno);
}

// The hook runs for each WriteFileAtomic call, with the temporary's path, once that file is
// complete and closed. An empty function removes it.
void SetBeforeRenameHookForTests(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(Mutex());
    BeforeRenameHook() = std::move(hook);
}

}  // namespace phx::Storage
