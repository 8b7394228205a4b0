#pragma once
// Symbology definitions as the width matcher and the decoding engines see
// them: the constants that bound a valid row and the start, stop and
// character pattern tables, each pattern the element widths of one pattern
// in modules with the character value it stands for.

#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelkar::recognition {

struct ElementPattern {
    std::vector<int32_t> Widths;  // element widths in modules
    int16_t Value = 0;

    ElementPattern(std::span<const int32_t> widths, int16_t value) : Widths(widths.begin(), widths.end()), Value(value) {}
};

// Patterns in insertion order, which is the order of every search.
class ElementPatternList {
public:
    void Add(std::span<const int32_t> widths, int16_t value);
    void Add(std::initializer_list<int32_t> widths, int16_t value) {
        Add(std::span<const int32_t>(widths.begin(), widths.size()), value);
    }
    void Clear();
    size_t Count() const { return patterns_.size(); }
    bool Empty() const { return patterns_.empty(); }
    // Out-of-range failure for an index past the end.
    const ElementPattern& At(size_t index) const;
    auto begin() const { return patterns_.begin(); }
    auto end() const { return patterns_.end(); }

    // False for an empty query.
    bool Contains(std::span<const int32_t> widths) const;
    // The value of the first pattern with equal widths; else value 0, false.
    bool Match(std::span<const int32_t> widths, int16_t& value) const;
    // The widths of the first pattern of that value; else cleared, false.
    bool FindByValue(int16_t value, std::vector<int32_t>& widths) const;
    // The first pattern of that value, or none.
    const ElementPattern* FindValue(int16_t value) const;
    // The module count every pattern of the list spans; 0 when they differ
    // or the list is empty.
    int32_t ModuleTotal() const;

private:
    // The widths packed four bits each (at most 15 widths of 0-15), or none.
    static std::optional<uint64_t> Key(std::span<const int32_t> widths);
    // The slot of the key in the open-addressed table: its entry, or the
    // free slot where it belongs.
    size_t Slot(uint64_t key) const;
    // The index of the first pattern with the key, or -1.
    int64_t Find(uint64_t key) const;
    void Grow();
    void IndexValue(int16_t value, size_t index);

    std::vector<ElementPattern> patterns_;
    // Index + 1 of the first pattern of each packed width list (0 for a free
    // slot) beside its key, a power-of-two table kept at most half full;
    // patterns that do not pack are searched one by one.
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> slots_;
    size_t packed_ = 0;
    bool unpacked_ = false;
    // Index + 1 of the first pattern of each value from firstValue_ on (0:
    // none), while the values span at most kMostValues; searched one by one
    // beyond that.
    static constexpr size_t kMostValues = 4096;
    std::vector<uint32_t> byValue_;
    int32_t firstValue_ = 0;
    bool valuesSpread_ = false;
    int64_t firstTotal_ = 0;
    bool mixedTotals_ = false;
};

class MultiWidthDefinition;
class TwoWidthDefinition;
class EanUpcDefinition;
class Code128Definition;

// Pattern kinds of the lookups.
namespace PatternKind {
constexpr int32_t Start = 0;
constexpr int32_t Character = 1;
constexpr int32_t CentreGuard = 2;
constexpr int32_t LeftHalf = 3;
constexpr int32_t RightHalf = 4;
constexpr int32_t Stop = 5;
}  // namespace PatternKind

class LinearSymbologyDefinition {
public:
    virtual ~LinearSymbologyDefinition() = default;
    LinearSymbologyDefinition(const LinearSymbologyDefinition&) = delete;
    LinearSymbologyDefinition& operator=(const LinearSymbologyDefinition&) = delete;

    virtual uint64_t GetReadType() const = 0;
    virtual int32_t GetMinElementCount() const = 0;
    virtual float GetQuietZone() const = 0;
    virtual float GetMinWideRatio() const = 0;
    virtual float GetMaxWideRatio() const = 0;
    virtual int32_t GetCharacterKeyMin() const = 0;
    virtual int32_t GetCharacterKeyMax() const = 0;
    virtual int32_t GetStartKeyMin() const = 0;
    virtual int32_t GetStartKeyMax() const = 0;
    virtual int32_t GetStopKeyMin() const = 0;
    virtual int32_t GetStopKeyMax() const = 0;
    virtual int32_t GetStartElementCount() const = 0;
    virtual int32_t GetStopElementCount() const = 0;
    virtual int32_t GetCharacterElementCount() const = 0;
    virtual int32_t GetMaxModules() const = 0;
    virtual int32_t GetGapElements(int32_t characterValue) const;
    virtual int32_t GetGapBeforeStop() const;
    // The value of the first pattern of the kind with equal widths. Only a
    // query with as many widths as the kind's first pattern is searched; a
    // kind whose list is empty is an out-of-range failure.
    virtual bool MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const;
    virtual bool GetPattern(int16_t value, int32_t kind, std::vector<int32_t>& widths) const;
    // The first pattern of the value in the kind's list, or none (no copy).
    virtual const ElementPattern* FindPattern(int16_t value, int32_t kind) const;
    // Element count of the value's start, stop or character pattern; -1 when
    // it has none; an invalid-operation failure when they differ in length.
    virtual int32_t GetPatternLength(int16_t value) const;
    // The module count every pattern of the kind spans, 0 when they differ
    // (or the kind has none).
    virtual int32_t ModulesOfKind(int32_t kind) const;

    // The definition as its base, or none: what a dynamic cast finds, without
    // its cost in the readers' inner loops.
    virtual const MultiWidthDefinition* AsMultiWidth() const { return nullptr; }
    virtual const TwoWidthDefinition* AsTwoWidth() const { return nullptr; }
    virtual const EanUpcDefinition* AsEanUpc() const { return nullptr; }
    virtual const Code128Definition* AsCode128() const { return nullptr; }

    const ElementPatternList& GetStartPatterns() const { return start_; }
    const ElementPatternList& GetStopPatterns() const { return stop_; }
    const ElementPatternList& GetCharacterPatterns() const { return characters_; }

protected:
    LinearSymbologyDefinition() = default;
    // The list of kind 0, 1 or 5; none for another kind.
    const ElementPatternList* ListOfKind(int32_t kind) const;

    ElementPatternList start_;
    ElementPatternList stop_;
    ElementPatternList characters_;

private:
    // GetPatternLength of one value, the patterns looked up.
    int32_t LengthOfValue(int16_t value) const;
    // GetPatternLength's answers for the values from the lists' least to
    // their greatest, made on first use (kDiffering where the answer is the
    // failure); other values are looked up each time.
    static constexpr int32_t kDiffering = INT32_MIN;
    static constexpr int32_t kMostLengths = 4096;
    mutable std::once_flag lengthsOnce_;
    mutable int32_t lengthsFirst_ = 0;
    mutable std::vector<int32_t> lengths_;
};

// Base of the Code 128, Code 16K, Code 93, UPC-E and EAN/UPC definitions.
class MultiWidthDefinition : public LinearSymbologyDefinition {
public:
    const MultiWidthDefinition* AsMultiWidth() const override { return this; }

protected:
    MultiWidthDefinition() = default;
};

// Base of the narrow/wide symbologies.
class TwoWidthDefinition : public LinearSymbologyDefinition {
public:
    static constexpr char16_t NarrowSymbol = u'n';
    static constexpr char16_t WideSymbol = u'w';

    int32_t GetMaxModules() const override { return -1; }
    const TwoWidthDefinition* AsTwoWidth() const override { return this; }
    // The widths as measured, then as ClassifyWidths reads them.
    bool MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const override;

    // The other reading of the wide elements: 1 stays 1, every other width
    // becomes 2 when some width is 3, else 3.
    static std::vector<int32_t> ClassifyWidths(std::span<const int32_t> widths);
    // The same into out (as many widths as both hold).
    static void ClassifyWidths(std::span<const int32_t> widths, std::span<int32_t> out);
    // Narrow symbol where narrow * 1.5 >= width, else the wide symbol; none
    // when narrow is 0 or less.
    static std::optional<std::u16string> ToNarrowWideString(std::span<const int32_t> widths, int32_t narrow);

    // The start value of every narrow/wide reading of n elements, as
    // MatchCharacter finds it (kNoReading for none): entry mask + (u == 3 ? 2^n : 0)
    // for the elements of the mask's bits u modules wide and the others 1.
    // Made on first use (the pattern lists are complete by then); empty for
    // n outside 1..kMaxReadingElements or another n than the first asked.
    static constexpr int32_t kMaxReadingElements = 12;
    static constexpr int32_t kNoReading = INT32_MIN;
    std::span<const int32_t> StartReadings(int32_t n) const;
    // Per mask of wide elements before the narrow/wide match drops the
    // narrowest wide ones beyond GetStartKeyMax: whether a start reading can
    // come of it (the mask itself, or with more wide elements than that, a
    // reading of that many of them). Made with StartReadings, as long.
    std::span<const uint8_t> StartReach(int32_t n) const;

    const std::vector<std::u16string>& GetStartStrings() const { return startStrings_; }
    const std::vector<std::u16string>& GetStopStrings() const { return stopStrings_; }
    const std::vector<std::u16string>& GetCharacterStrings() const { return characterStrings_; }

protected:
    TwoWidthDefinition() = default;
    // Rebuilds the three string lists from the pattern lists (narrow 1); a
    // concrete definition calls it after filling its tables.
    void FillStrings();

    std::vector<std::u16string> startStrings_;
    std::vector<std::u16string> stopStrings_;
    std::vector<std::u16string> characterStrings_;

private:
    mutable std::once_flag startReadingsOnce_;
    mutable std::vector<int32_t> startReadings_;
    mutable std::vector<uint8_t> startReach_;
    mutable int32_t startReadingsCount_ = 0;
};

}  // namespace zelkar::recognition
