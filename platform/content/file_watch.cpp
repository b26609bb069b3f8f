// Size joins the modification time because some file systems keep times to the second, and an
// edit saved within the same second as the last look would otherwise go unseen.

#include "platform/content/file_watch.h"

namespace phx {

FileWatch::Stamp FileWatch::Look(const std::string& file) {
    std::error_code ec;
    Stamp s;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return s;
    s.time = std::filesystem::last_write_time(file, ec);
    if (ec) return s;
    s.size = std::filesystem::file_size(file, ec);
    if (ec) return Stamp{};
    s.exists = true;
    return s;
}

void FileWatch::Watch(std::vector<std::string> files, double now) {
    files_ = std::move(files);
    stamps_.clear();
    for (const std::string& f : files_) stamps_.push_back(Look(f));
    last_ = now;
}

std::vector<std::string> FileWatch::Poll(double now) {
    std::vector<std::string> changed;
    if (now - last_ < interval_) return changed;
    last_ = now;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        Stamp s = Look(files_[i]);
        if (s == stamps_[i]) continue;
        stamps_[i] = s;
        changed.push_back(files_[i]);
    }
    return changed;
}

}  // namespace phx
