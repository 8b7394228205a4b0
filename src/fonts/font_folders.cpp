// The font folders of the machine and the font files in them.
#include "fonts/font_collection.hpp"

#include <unicode/uchar.h>

#include <cstdlib>
#include <filesystem>
#include <shared_mutex>
#include <unordered_set>

#include "fonts/sfnt_font_reader.hpp"
#include "util/errors.hpp"
#include "util/helpers.hpp"
#include "util/text.hpp"

namespace zelkar::fonts {

namespace fs = std::filesystem;

// Returns an empty string when HOME is unset or empty. Otherwise a HOME of /home/x gives
// /home/x/.local/share/fonts, without a check that the folder exists.
std::string FontFolderLocator::GetUserFontFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return (fs::path(home) / ".local/share/fonts").string();
}

std::string FontFolderLocator::GetWindowsFontFolder() {
    const char* root = std::getenv("WINDIR");
    if (root == nullptr || *root == '\0') return {};
    return (fs::path(root) / "Fonts").string();
}

// The order of the folders carries over to the order of the files in ListFontFilesIn. An unknown
// platform yields no folders.
std::vector<std::string> FontFolderLocator::GetFontFolders() {
    switch (PlatformInfo::GetPlatform()) {
        case 0: {
            const std::string w = GetWindowsFontFolder();
            return w.empty() ? std::vector<std::string>{} : std::vector<std::string>{w};
        }
        case 1:
            // The first entry is empty when HOME is missing; ListFontFilesIn skips it.
            return {GetUserFontFolder(),
                    "/usr/share/fonts",
                    "/usr/local/share/fonts",
                    "/usr/share/X11/fonts",
                    "/usr/X11R6/lib/X11/fonts",
                    "/usr/lib/X11/fonts",
                    "/opt/X11/share/fonts",
                    "/var/lib/fonts"};
        case 2:
            return {"/Library/Fonts"};
        default:
            return {};
    }
}

// Appends to files and leaves what is already there. The files of a folder come before those of
// its subfolders.
void DirectoryLister::CollectFilesRecursive(std::vector<std::string>& files, const std::string& folder) {
    std::vector<std::string> subfolders;
    std::error_code ec;
    fs::directory_iterator it(fs::u8path(folder), ec);
    if (ec) return;  // an unreadable folder contributes nothing
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        // An error while reading on ends this folder only; the entries found so far are kept.
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::error_code sec;
        // The entry itself is examined first, without following a link, because links to folders
        // and links to files are treated differently below.
        const fs::file_status link = e.symlink_status(sec);
        if (sec) continue;
        const bool isLink = fs::is_symlink(link);
        const fs::file_status target = isLink ? e.status(sec) : link;
        if (sec) continue;
        if (fs::is_directory(target)) {
            // Linked folders are not entered, so a link that points back to a parent cannot cause
            // endless recursion. Links to regular files are still accepted.
            if (!isLink) subfolders.push_back(e.path().string());
        } else if (fs::is_regular_file(target)) {
            // The file's extension and content are not examined here.
            files.push_back(e.path().string());
        }
    }
    for (const auto& sub : subfolders) CollectFilesRecursive(files, sub);
}

// Paths that differ only in case count as one, and the first one met is kept. A missing folder is
// skipped without an error.
std::vector<FontFileEntry> FontFolderSet::ListFontFilesIn(const std::vector<std::string>& folders) {
    std::vector<FontFileEntry> result;
    try {
        std::unordered_set<std::u16string, IgnoreCaseHash, IgnoreCaseEqual> seen;
        for (const auto& folder : folders) {
            if (folder.empty()) continue;
            std::error_code ec;
            if (!fs::is_directory(fs::u8path(folder), ec)) continue;
            std::vector<std::string> files;
            DirectoryLister::CollectFilesRecursive(files, folder);
            // The set stores its own UTF-16 copy of the path before f is moved into the result.
            for (auto& f : files)
                if (seen.insert(Utf8ToUtf16(f)).second) result.push_back(FontFileEntry{std::move(f)});
        }
    } catch (const std::exception&) {
        // A failure part way through gives an empty list, not a partial one.
        result.clear();
    }
    return result;
}

// Nothing is cached: each call reads the environment and scans the folders again.
std::vector<FontFileEntry> FontFolderSet::ListFontFiles() const { return ListFontFilesIn(FontFolderLocator::GetFontFolders()); }

}  // namespace zelkar::fonts
