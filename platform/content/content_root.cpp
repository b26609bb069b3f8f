// Where the content folder is, found when the process starts rather than compiled in, so that an
// installed game, a package unpacked anywhere and a designer's copy of the levels all play.

#include "platform/content/content.h"

#include "platform/content/storage.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace phx::Content {
namespace {

namespace fs = std::filesystem;

// The running executable's own file; empty where the system does not say (the web build).
fs::path Executable() {
#ifdef __EMSCRIPTEN__
    return {};  // under node, /proc/self/exe is node itself
#endif
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

bool Inside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path rel = fs::relative(file, folder, ec);
    return !ec && !rel.empty() && rel.native().rfind("..", 0) != 0;
}

}  // namespace

std::string FindRoot() {
    if (const char* env = std::getenv("PHALANX_CONTENT"); env && env[0] != '\0') return env;
    const fs::path exe = Executable();
    if (exe.empty()) return PHALANX_SOURCE_CONTENT_DIR;
    // <prefix>/bin/phalanx reads <prefix>/share/phalanx.
    const fs::path installed = exe.parent_path().parent_path() / "share" / "phalanx";
    std::error_code ec;
    if (fs::is_directory(installed, ec)) return installed.string();
    // A build that was not installed reads the source tree it was built from; an installed copy
    // never does, so a moved or deleted checkout cannot stand in for missing files.
    if (Inside(exe, PHALANX_BUILD_DIR)) return PHALANX_SOURCE_CONTENT_DIR;
    return installed.string();
}

std::string PathOf(std::string_view contentPath) {
    std::string p(contentPath);
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    for (std::size_t start = 0; start <= p.size();) {
        const std::size_t end = std::min(p.find('/', start), p.size());
        if (p.compare(start, end - start, "..") == 0)
            throw ContentError({ContentIssue{
                std::string(contentPath), 0, 0, "",
                "the content path \"" + std::string(contentPath) + "\" leaves the content folder (no '..' parts)"}});
        start = end + 1;
    }
    return Storage::JoinPath(Root(), p);
}

std::string RootOf(const std::string& path) {
    std::error_code ec;
    fs::path at = fs::absolute(path, ec);
    if (ec) return {};
    if (!fs::is_directory(at, ec)) at = at.parent_path();
    for (; !at.empty(); at = at.parent_path()) {
        if (fs::is_regular_file(at / "start.json", ec)) return at.string();
        if (at == at.root_path()) break;
    }
    return {};
}

}  // namespace phx::Content
