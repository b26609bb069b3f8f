// The layers: the engine knows no game (no file of platform/ names a type the game defines, in
// code or in comments, nor one of the game's operations, component names or animation controllers
// as text; the names come from the game's own sources and controller files, so a new game type is
// covered at once), and
// game code includes the platform and the standard library only, never a library header (glm
// aside: its vectors are the platform's types), directly or through a platform header that does,
// and inside platform/ each room (folder) includes only the rooms its row of the table allows, all
// of them on lower floors, so no include runs back up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = PHALANX_SOURCE_DIR;

// Names shared with something the engine rightly names itself.
const std::set<std::string> kShared = {
    "DES",  // the cipher platform/crypto implements; the game's DES class wraps it
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> SourcesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && (e.path().extension() == ".h" || e.path().extension() == ".cpp"))
            out.push_back(e.path());
    return out;
}

struct GameNames {
    std::map<std::string, std::string> types;  // name -> the game file that defines it
    std::map<std::string, std::string> texts;  // operations, registered names, controllers
};

// Operations the engine's own components register: a game type taking the same verb ("Clear")
// does not make it a game name.
std::set<std::string> PlatformOperations() {
    const std::regex operation(R"(Operation\(\s*"(\w+)\")");
    std::set<std::string> out;
    for (const fs::path& p : SourcesUnder(kRoot / "platform")) {
        const std::string text = Read(p);
        for (std::sregex_iterator it(text.begin(), text.end(), operation), end; it != end; ++it)
            out.insert((*it)[1].str());
    }
    return out;
}

GameNames CollectGameNames() {
    // Types at namespace scope (a declaration that starts its line); a function's local helper
    // struct is nobody's name.
    const std::regex type(R"((?:^|\n)(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{])");
    const std::regex enumeration(R"((?:^|\n)enum\s+(?:class\s+)?(\w+))");
    const std::regex operation(R"(Operation\(\s*"(\w+)\")");
    const std::regex named(R"(PHX_REGISTER_COMPONENT_NAMED\(\s*\w+\s*,\s*"(\w+)\")");
    GameNames names;
    for (const fs::path& p : SourcesUnder(kRoot / "game")) {
        const std::string text = Read(p);
        const std::string where = fs::relative(p, kRoot).string();
        auto collect = [&](const std::regex& re, std::map<std::string, std::string>& into) {
            for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
                into.emplace((*it)[1].str(), where);
        };
        collect(type, names.types);
        collect(enumeration, names.types);
        collect(operation, names.texts);
        collect(named, names.texts);
    }
    // The game's animation controllers are content files; their names are the game's too.
    const std::regex controller(R"rx("asset"\s*:\s*"AnimatorController"\s*,\s*"name"\s*:\s*"(\w+)")rx");
    for (const auto& e : fs::directory_iterator(kRoot / "content" / "animation")) {
        const std::string text = Read(e.path());
        for (std::sregex_iterator it(text.begin(), text.end(), controller), end; it != end; ++it)
            names.texts.emplace((*it)[1].str(), fs::relative(e.path(), kRoot).string());
    }
    return names;
}

TEST(Layering, PlatformNamesNoGameTypeOperationOrController) {
    const GameNames game = CollectGameNames();
    const std::set<std::string> engineOperations = PlatformOperations();
    // The scan must see the game, or it proves nothing.
    ASSERT_TRUE(game.types.count("Character")) << "no game types found under " << kRoot;
    ASSERT_TRUE(game.texts.count("ApplyDamage"));
    ASSERT_TRUE(game.texts.count("Soldier"));

    std::vector<std::string> found;
    for (const fs::path& p : SourcesUnder(kRoot / "platform")) {
        std::ifstream in(p);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string at = fs::relative(p, kRoot).string() + ":" + std::to_string(number) + ": ";
            // Every identifier-like word, against the game's types.
            for (std::size_t i = 0; i < line.size();) {
                if (!(std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
                const std::string word = line.substr(i, j - i);
                if (auto t = game.types.find(word); t != game.types.end() && !kShared.count(word))
                    found.push_back(at + "type " + word + " (from " + t->second + ")");
                i = j;
            }
            // Every quoted word, against the game's operations, component names and controllers.
            for (std::size_t q = line.find('"'); q != std::string::npos; q = line.find('"', q + 1)) {
                const std::size_t close = line.find('"', q + 1);
                if (close == std::string::npos) break;
                const std::string word = line.substr(q + 1, close - q - 1);
                if (auto t = game.texts.find(word);
                    t != game.texts.end() && !kShared.count(word) && !engineOperations.count(word))
                    found.push_back(at + "\"" + word + "\" (from " + t->second + ")");
                q = close;
            }
        }
    }
    std::string report;
    for (const std::string& f : found) report += f + "\n";
    EXPECT_TRUE(found.empty()) << "platform/ names the game:\n" << report;
}

// A C++ standard header (<vector>, <cstdint>) or glm, the platform's vocabulary.
bool StandardOrGlm(const std::string& header) {
    return header.rfind("glm/", 0) == 0 || header.find_first_of("./") == std::string::npos;
}

std::vector<std::string> AngleIncludes(const std::string& text) {
    const std::regex include(R"(#include\s*<([^>]+)>)");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
        out.push_back((*it)[1].str());
    return out;
}

TEST(Layering, GameCodeIncludesThePlatformAndTheStandardLibraryOnly) {
    // Platform headers that bring a library header with them are the platform's own business.
    std::set<std::string> internal;
    for (const fs::path& p : SourcesUnder(kRoot / "platform")) {
        if (p.extension() != ".h") continue;
        for (const std::string& h : AngleIncludes(Read(p)))
            if (!StandardOrGlm(h)) internal.insert(fs::relative(p, kRoot).string());
    }
    ASSERT_TRUE(internal.count("platform/physics/physics_world.h")) << "the scan found no library header in platform/";

    const std::regex quoted(R"re(#include\s*"([^"]+)")re");
    std::vector<std::string> found;
    int files = 0;
    for (const fs::path& p : SourcesUnder(kRoot / "game")) {
        ++files;
        const std::string text = Read(p);
        const std::string at = fs::relative(p, kRoot).string() + ": ";
        // The engine's internals (prefetching, slot checks) stay the engine's.
        if (text.find("detail::") != std::string::npos) found.push_back(at + "calls the engine's detail:: internals");
        for (const std::string& h : AngleIncludes(text))
            if (!StandardOrGlm(h)) found.push_back(at + "<" + h + ">");
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
            const std::string h = (*it)[1].str();
            if (internal.count(h)) found.push_back(at + "\"" + h + "\" (it includes a library header)");
            if (h.rfind("platform/", 0) != 0 && h.rfind("game/", 0) != 0) found.push_back(at + "\"" + h + "\"");
        }
    }
    ASSERT_GT(files, 0);
    std::string report;
    for (const std::string& f : found) report += f + "\n";
    EXPECT_TRUE(found.empty()) << "game code includes more than the platform:\n" << report;
}

// The rooms of platform/ by floor, and which rooms each may include besides itself. A room may
// include only rooms on lower floors (checked below), so the table cannot hide a loop; a new room
// must be placed here before its first file builds into the suite.
struct Room {
    int floor;
    std::set<std::string> mayInclude;
};
const std::map<std::string, Room> kRooms = {
    {"core", {0, {}}},
    {"content", {1, {"core"}}},
    {"physics", {2, {"core", "content"}}},
    {"navigation", {2, {"core", "content"}}},
    {"animation", {2, {"core", "content"}}},
    {"audio", {2, {"core", "content"}}},
    {"kits", {2, {"core", "content"}}},
    {"input", {2, {"core", "content"}}},
    {"render", {3, {"core", "content", "input", "navigation", "animation", "kits"}}},
    {"ui", {4, {"core", "content", "input", "render", "animation", "audio"}}},
    {"script", {5, {"core", "content", "input", "ui"}}},
};

TEST(Layering, TheRoomsTableRunsDownhill) {
    for (const auto& [name, room] : kRooms)
        for (const std::string& below : room.mayInclude) {
            ASSERT_TRUE(kRooms.count(below)) << name << " may include " << below << ", which is no room";
            EXPECT_LT(kRooms.at(below).floor, room.floor)
                << name << " may include " << below << " on its floor or above";
        }
    for (const auto& e : fs::directory_iterator(kRoot / "platform"))
        if (e.is_directory()) {
            EXPECT_TRUE(kRooms.count(e.path().filename().string()))
                << "platform/" << e.path().filename().string() << " has no row in the rooms table";
        }
}

TEST(Layering, APlatformRoomIncludesOnlyTheRoomsBelowIt) {
    const std::regex quoted(R"re(#include\s*"platform/(\w+)/[^"]+")re");
    std::vector<std::string> upward;
    int includes = 0;
    for (const fs::path& p : SourcesUnder(kRoot / "platform")) {
        const std::string room = fs::relative(p, kRoot / "platform").begin()->string();
        const auto own = kRooms.find(room);
        if (own == kRooms.end()) continue;  // reported by the table's own test
        std::ifstream in(p);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, quoted)) continue;
            ++includes;
            const std::string target = m[1].str();
            if (target != room && !own->second.mayInclude.count(target))
                upward.push_back(fs::relative(p, kRoot).string() + ":" + std::to_string(number) + ": " + room +
                                 " includes " + target + " (" + line + ")");
        }
    }
    ASSERT_GT(includes, 100) << "the scan found too few includes under " << kRoot / "platform";
    std::string report;
    for (const std::string& u : upward) report += u + "\n";
    EXPECT_TRUE(upward.empty()) << "includes that the rooms table does not allow:\n" << report;
}

}  // namespace
