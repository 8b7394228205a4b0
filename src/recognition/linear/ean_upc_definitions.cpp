/*
 * Holds the element patterns of the EAN/UPC symbols and answers which value a group of widths
 * stands for. The constructor fills separate lists for the halves and the centre guard, and
 * numbers the digits so that a value tells both the digit and its set or half. Lookups by kind go
 * to those lists first and otherwise to MultiWidthDefinition. The definitions are shared
 * constants, each built on the first call of its accessor.
 */
#include "recognition/linear/ean_upc_definitions.hpp"

#include <algorithm>

#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// Set B is set A read backwards: widths 3, 2, 1, 1 become 1, 1, 2, 3.
std::array<int32_t, 4> SetB(const std::array<int32_t, 4>& a) { return {a[3], a[2], a[1], a[0]}; }

}  // namespace

// ---- EanUpcDefinition -----------------------------------------------------------

EanUpcDefinition::EanUpcDefinition(uint64_t readType, Layout layout)
    : readType_(readType), minElements_(layout == Layout::Ean8 ? 43 : 59) {
    // The minimum is the whole symbol, as its length is fixed: 3 + 4 * 4 + 5 + 4 * 4 + 3 = 43
    // elements for EAN-8, and 3 + 6 * 4 + 5 + 6 * 4 + 3 = 59 for the others.
    start_.Add({1, 1, 1}, kStartValue);
    guard_.Add({1, 1, 1, 1, 1}, kGuardValue);
    stop_.Add({1, 1, 1}, kStopValue);
    for (int16_t d = 0; d < 10; ++d) left_.Add(kEanSetA[static_cast<size_t>(d)], d);
    if (layout == Layout::Ean8) {
        // The right half has the widths of set A with bars and spaces exchanged, so the same table
        // serves under other values: here 17 is a 7 in the right half, while in the longer layouts
        // 17 is a 7 of set B.
        for (int16_t d = 0; d < 10; ++d) right_.Add(kEanSetA[static_cast<size_t>(d)], static_cast<int16_t>(10 + d));
        for (const ElementPattern& p : left_) characters_.Add(p.Widths, p.Value);
        for (const ElementPattern& p : right_) characters_.Add(p.Widths, p.Value);
        return;
    }
    // EAN-13 and UPC-A share the data-character list of values 0-29; only the
    // EAN-13 left half reads set B.
    ElementPatternList setB;
    for (int16_t d = 0; d < 10; ++d) setB.Add(SetB(kEanSetA[static_cast<size_t>(d)]), static_cast<int16_t>(10 + d));
    // UPC-A gets no set B here, so its left list holds the values 0-9 only.
    if (layout == Layout::Ean13)
        for (const ElementPattern& p : setB) left_.Add(p.Widths, p.Value);
    for (int16_t d = 0; d < 10; ++d) right_.Add(kEanSetA[static_cast<size_t>(d)], static_cast<int16_t>(20 + d));
    // In this list the widths of a digit occur twice, as d and as 20 + d. Widths alone can't tell
    // the half; the kinds for the left and right half do.
    for (int16_t d = 0; d < 10; ++d) characters_.Add(kEanSetA[static_cast<size_t>(d)], d);
    for (const ElementPattern& p : setB) characters_.Add(p.Widths, p.Value);
    for (const ElementPattern& p : right_) characters_.Add(p.Widths, p.Value);
}

// Null means the kind belongs to the base class, and the callers below pass it on.
const ElementPatternList* EanUpcDefinition::GuardedList(int32_t kind) const {
    switch (kind) {
        case PatternKind::CentreGuard: return &guard_;
        case PatternKind::LeftHalf: return &left_;
        case PatternKind::RightHalf: return &right_;
        default: return nullptr;
    }
}

bool EanUpcDefinition::MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const {
    const ElementPatternList* list = GuardedList(kind);
    if (!list) return MultiWidthDefinition::MatchCharacter(widths, kind, value);
    value = 0;
    // Emptiness is tested first because At(0) needs an entry. The length of the first pattern
    // stands for the whole list: 5 for the centre guard, 4 for a half.
    if (list->Empty() || widths.size() != list->At(0).Widths.size()) return false;
    return list->Match(widths, value);
}

const ElementPattern* EanUpcDefinition::FindPattern(int16_t value, int32_t kind) const {
    if (const ElementPatternList* list = GuardedList(kind)) return list->FindValue(value);
    return MultiWidthDefinition::FindPattern(value, kind);
}

int32_t EanUpcDefinition::ModulesOfKind(int32_t kind) const {
    if (const ElementPatternList* list = GuardedList(kind)) return list->ModuleTotal();
    return MultiWidthDefinition::ModulesOfKind(kind);
}

// The guard is looked up first, by its value, and gives 5 elements.
int32_t EanUpcDefinition::GetPatternLength(int16_t value) const {
    if (const ElementPattern* p = guard_.FindValue(value)) return static_cast<int32_t>(p->Widths.size());
    return MultiWidthDefinition::GetPatternLength(value);
}

const EanUpcDefinition& EanUpcDefinition::Ean13() {
    static const EanUpcDefinition d(Flag(BarCodeReadType::EAN13), Layout::Ean13);
    return d;
}
const EanUpcDefinition& EanUpcDefinition::Ean8() {
    static const EanUpcDefinition d(Flag(BarCodeReadType::EAN8), Layout::Ean8);
    return d;
}
const EanUpcDefinition& EanUpcDefinition::Upca() {
    static const EanUpcDefinition d(Flag(BarCodeReadType::UPCA), Layout::Upca);
    return d;
}
// ISBN, ISMN and ISSN use the EAN-13 patterns unchanged; only the read type differs.
const EanUpcDefinition& EanUpcDefinition::Isbn() {
    static const EanUpcDefinition d(Flag(BarCodeReadType::ISBN), Layout::Ean13);
    return d;
}
const EanUpcDefinition& EanUpcDefinition::Ismn() {
    static const EanUpcDefinition d(Flag(BarCodeReadType::ISMN), Layout::Ean13);
    return d;
}
const EanUpcDefinition& EanUpcDefinition::Issn() {
    static const EanUpcDefinition d(Flag(BarCodeReadType::ISSN), Layout::Ean13);
    return d;
}

// ---- UpceDefinition -------------------------------------------------------------

UpceDefinition::UpceDefinition() {
    // The start and stop values lie above the character values 0-19, so a value alone tells them
    // apart. The stop has six elements and there is no centre guard.
    start_.Add({1, 1, 1}, 256);
    stop_.Add({1, 1, 1, 1, 1, 1}, 257);
    for (int16_t d = 0; d < 10; ++d) characters_.Add(kEanSetA[static_cast<size_t>(d)], d);
    // Both sets are kept apart by value: 4 is a 4 of set A and 14 a 4 of set B.
    for (int16_t d = 0; d < 10; ++d)
        characters_.Add(SetB(kEanSetA[static_cast<size_t>(d)]), static_cast<int16_t>(10 + d));
}

const UpceDefinition& UpceDefinition::Instance() {
    static const UpceDefinition d;
    return d;
}

uint64_t UpceDefinition::GetReadType() const { return Flag(BarCodeReadType::UPCE); }

}  // namespace zelkar::recognition
