#pragma once
// The font registry: the font files of the font folders, a descriptor of
// every face in them (read once per process), and family lookup by name and
// style with substitutions, renames, word dropping and a last resort. Faces
// are loaded per family on first request; every answer is cached.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/font_face.hpp"
#include "fonts/font_name_tables.hpp"

namespace zelkar::fonts {

// Where font files are looked for.
class FontFolderLocator {
public:
    // The platform's font folders in order (entries may be empty).
    static std::vector<std::string> GetFontFolders();
    // The user's font folder, or the empty text when its variable is unset or empty.
    static std::string GetUserFontFolder();
    static std::string GetWindowsFontFolder();
};

class DirectoryLister {
public:
    // Appends the files of the folder, then those of each subfolder (depth
    // first, in the order the file system reports them). Links to folders are
    // not followed; a subfolder that cannot be read is skipped.
    static void CollectFilesRecursive(std::vector<std::string>& files, const std::string& folder);
};

// A source of font files.
class FontFolderSet {
public:
    explicit FontFolderSet(int32_t priority = 0) : priority_(priority) {}
    int32_t Priority() const { return priority_; }
    // The font files of the platform's font folders, one per distinct path
    // (paths equal ignoring case count once, at the first position).
    std::vector<FontFileEntry> ListFontFiles() const;
    // The same listing over given folders.
    static std::vector<FontFileEntry> ListFontFilesIn(const std::vector<std::string>& folders);

private:
    int32_t priority_;
};

class FontCollection {
public:
    FontCollection();
    // A null array: argument-null failure.
    explicit FontCollection(const std::vector<FontFolderSet>* folderSets);
    ~FontCollection();
    FontCollection(const FontCollection&) = delete;
    FontCollection& operator=(const FontCollection&) = delete;

    // The calling thread's registry, made on first call.
    static FontCollection& GetThreadInstance();

    // Never none: invalid-operation failure when no face exists at all.
    std::shared_ptr<FontFace> GetFont(const std::u16string* family, int32_t style, const std::u16string* alternate);
    std::shared_ptr<FontFace> GetFont(const std::u16string& family, int32_t style) {
        return GetFont(&family, style, nullptr);
    }
    std::shared_ptr<FontFace> FindFont(const std::u16string* family, int32_t style);
    std::shared_ptr<FontFace> FindFont(const std::u16string& family, int32_t style) { return FindFont(&family, style); }
    std::shared_ptr<FontFace> GetFirstAvailableFont();
    void Dispose();

    // Whether the last-resort step may be taken by this instance.
    bool lastResortAllowed = true;

    // Fixed names.
    static const std::u16string& DefaultFamily();
    static const std::u16string& LastResortFamily();
    // Word dropping: the name before its last space, or none when there is
    // no such word or the last word is kept.
    static std::optional<std::u16string> StripLastWord(const std::u16string& name);
    // Duplicate faces of one style: the descriptor that wins.
    static const FontFaceDescriptor& ChooseDescriptor(const FontFaceDescriptor& newer, const FontFaceDescriptor& older);
    // Every face descriptor of the process-wide scan.
    static const std::vector<FontFaceDescriptor>& AllDescriptors();
    static std::vector<FontFaceDescriptor> ScanFolderSets(const std::vector<FontFolderSet>* sets);
    // The substitution map of the registry (family -> replacement), for tests.
    static const std::u16string* FindRegistrySubstitute(const std::u16string& family);
    static size_t RegistrySubstituteCount();

    // Whether the calling thread takes the last-resort step.
    static bool ThreadLastResortEnabled();

private:
    std::shared_ptr<FontFace> LookupFamily(const std::u16string& name, int32_t style);
    static std::shared_ptr<FontFamilyEntry> GetFamilyEntry(const std::u16string& name);

    std::vector<FontFolderSet> folderSets_;
    std::mutex nameLock_;  // guards the name cache: a registry may be shared between threads
    std::unordered_map<std::u16string, std::shared_ptr<FontFamilyEntry>, IgnoreCaseHash, IgnoreCaseEqual> nameCache_;
    std::mutex enumerateLock_;
    std::optional<std::vector<FontFaceDescriptor>> enumerated_;
};

}  // namespace zelkar::fonts
