#pragma once
// Fixed tables of the font engine: family substitutes, fixed-pitch and
// legacy face names, and the alternate-code mappers of character maps.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelkar::fonts {

class FontFace;

// Platform codes as the font tables use them: 0 Windows, 1 Linux and other Unix.
int32_t CurrentPlatformCode();

// Case-insensitive (invariant) comparison of family and face names.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
struct IgnoreCaseHash {
    size_t operator()(const std::u16string& s) const;
};
struct IgnoreCaseEqual {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return EqualsIgnoreCase(a, b); }
};
// Invariant case folding of a whole text.
std::u16string FoldCase(std::u16string_view text);

class FontSubstitutionTable {
public:
    // Finds a face of a family name and style bits, or none.
    using FontFinder = std::function<std::shared_ptr<FontFace>(const std::u16string& family, int32_t style)>;

    // The table of the current platform.
    FontSubstitutionTable() : FontSubstitutionTable(CurrentPlatformCode()) {}
    explicit FontSubstitutionTable(int32_t platformCode);

    std::shared_ptr<FontFace> FindSubstitute(const std::u16string& family, int32_t style,
                                             const FontFinder& finder) const;
    void AddSubstitutes(const std::u16string& family, const std::vector<std::u16string>* list);
    static std::vector<std::u16string> MergeLists(const std::vector<std::u16string>& older,
                                                  const std::vector<std::u16string>& newer);
    // The substitutes of a family, or none.
    const std::vector<std::u16string>* Find(const std::u16string& family) const;
    size_t Count() const { return map_.size(); }

private:
    std::unordered_map<std::u16string, std::vector<std::u16string>, IgnoreCaseHash, IgnoreCaseEqual> map_;
};

class FontCharsetTables {
public:
    static bool IsFixedPitchFamily(std::u16string_view family);
    // Replacement of a face name written in Windows metafiles, else the name itself.
    static std::optional<std::u16string> MapLegacyFaceName(const std::optional<std::u16string>& faceName);
};

// Appends alternate code points of the codes in a list.
class AlternateCodeMapper {
public:
    virtual ~AlternateCodeMapper() = default;
    void AddAlternates(std::vector<int32_t>& codes) const;
    const std::unordered_map<int32_t, int32_t>& Table() const { return table_; }

protected:
    explicit AlternateCodeMapper(std::unordered_map<int32_t, int32_t> table) : table_(std::move(table)) {}

private:
    std::unordered_map<int32_t, int32_t> table_;
};

class Windows1252Mapper final : public AlternateCodeMapper {
public:
    static const Windows1252Mapper& Instance();

private:
    Windows1252Mapper();
};

class Windows1255Mapper final : public AlternateCodeMapper {
public:
    static const Windows1255Mapper& Instance();

private:
    Windows1255Mapper();
};

class SymbolTwinMapper final : public AlternateCodeMapper {
public:
    static const SymbolTwinMapper& Instance();

private:
    SymbolTwinMapper();
};

class SpaceVariantMapper final : public AlternateCodeMapper {
public:
    static const SpaceVariantMapper& Instance();

private:
    SpaceVariantMapper();
};

class PlatformGlyphMapper final : public AlternateCodeMapper {
public:
    static const PlatformGlyphMapper& Instance();

private:
    PlatformGlyphMapper();
};

}  // namespace zelkar::fonts
