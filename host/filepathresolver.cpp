// The sandbox rule: fold the path, then require it to start with every part of the root,
// as written and as the file system places it through its links.
#include "host/filepathresolver.h"

#include <vector>

#include "base/latin1.h"

FilePathResolver::FilePathResolver(std::shared_ptr<IPathRoutines> pathRoutines, std::string root)
    : pathRoutines(std::move(pathRoutines)), root(std::move(root)) {}

namespace {

// Every piece between separators is a part, an empty one too (so an absolute path keeps its
// leading empty part); the piece after the last separator only when it is not empty.
std::vector<std::string> split(const std::string& path, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = path.find(sep, start);
        if (end == std::string::npos) {
            if (start < path.size()) parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

bool FilePathResolver::resolve(std::string path, std::string& resolvedPath,
                               std::shared_ptr<IPathCreationRoutines> creator) {
    error = false;
    char sep = pathRoutines->separator();
    std::string p = pathRoutines->normaliseSeparators(latin1ToUtf8(path));
    std::string r = pathRoutines->normaliseSeparators(root);
    std::vector<std::string> rootParts = split(r, sep);

    std::vector<std::string> parts;
    if (pathRoutines->isRelativePath(p)) parts = rootParts;
    for (std::string& part : split(p, sep)) parts.push_back(std::move(part));

    std::vector<std::string> folded;
    for (std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (!folded.empty()) folded.pop_back();
            continue;
        }
        folded.push_back(std::move(part));
    }
    p = join(folded, sep);
    resolvedPath = p;

    // An empty root confines to nothing, so it refuses everything.
    bool inside = !rootParts.empty() && folded.size() >= rootParts.size();
    for (size_t i = 0; inside && i < rootParts.size(); ++i)
        inside = pathRoutines->namesEqual(folded[i], rootParts[i]);
    // Checked before any folder is made, so none is made through a link that leads out.
    if (inside) inside = pathRoutines->placedInside(p, r);
    if (!inside) {
        setError("Path '" + utf8ToLatin1(p) + "' is not in a sub-folder of '" + utf8ToLatin1(r) + "'");
        return false;
    }

    if (creator) {
        for (size_t at = p.find(sep); at != std::string::npos; at = p.find(sep, at + 1)) {
            std::string folder = p.substr(0, at);
            if (folder.empty()) continue;  // before a leading separator
            if (!creator->folderExists(folder)) creator->createFolder(folder);
        }
    }
    return true;
}
