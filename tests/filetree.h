// What a test finds below a folder: every entry, so that a file made where it should not be
// shows.
#pragma once

#include <filesystem>
#include <set>
#include <string>

// Every entry below folder, as paths relative to it.
inline std::set<std::string> listTree(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}
