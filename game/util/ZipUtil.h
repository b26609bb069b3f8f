#pragma once
// Archive helpers kept for level tools that name them; they do nothing, and nothing in the game
// calls them.

#include <string>
#include <vector>

class ZipUtil {
public:
    static void Unzip(const std::string& zipFilePath, const std::string& location) {}
    static void Zip(const std::string& zipFileName, const std::vector<std::string>& files) {}
    // No list: an empty one.
    static std::vector<std::string> ZipDirectoryContents(const std::string& zipFileName,
                                                         const std::string& directoryPath) {
        return {};
    }
};
