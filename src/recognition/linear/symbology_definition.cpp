/*
 * Holds the start, stop and character patterns of a linear symbology and looks them up both ways,
 * from widths to value and from value to pattern. Add stores a pattern and enters it in two
 * indexes, a hash table on the packed widths and an array on the value. When a pattern does not
 * fit one of them, the lookup it serves scans the list instead. The definition class picks a list
 * by kind and passes the query on. Pattern lengths are cached on the first request, so the lists
 * have to be complete before it.
 */
#include "recognition/linear/symbology_definition.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

bool SameWidths(const std::vector<int32_t>& a, std::span<const int32_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

// ---- ElementPatternList ---------------------------------------------------------

const ElementPattern& ElementPatternList::At(size_t index) const {
    if (index >= patterns_.size()) ThrowArgumentOutOfRange("index", "No pattern at this index.");
    return patterns_[index];
}

bool ElementPatternList::Contains(std::span<const int32_t> widths) const {
    // An empty width list packs to key 0 like any other, so a stored empty pattern would be found
    // without this test.
    if (widths.empty()) return false;
    if (!unpacked_) {
        const auto key = Key(widths);
        return key && Find(*key) >= 0;
    }
    return std::any_of(patterns_.begin(), patterns_.end(), [&](const ElementPattern& p) { return SameWidths(p.Widths, widths); });
}

std::optional<uint64_t> ElementPatternList::Key(std::span<const int32_t> widths) {
    if (widths.size() > 15) return std::nullopt;
    // Starting from the count keeps lists of different length apart: {1} packs to 0x11 and {0, 1}
    // to 0x201. With 15 widths, the count and the widths fill exactly 64 bits.
    uint64_t key = widths.size();
    for (int32_t w : widths) {
        if (w < 0 || w > 15) return std::nullopt;
        key = key << 4 | static_cast<uint64_t>(w);
    }
    return key;
}

// Linear probing from the upper half of the multiplied key. The mask needs a power-of-two size of
// at least 1, and the loop ends on a missing key only because some slots stay free.
size_t ElementPatternList::Slot(uint64_t key) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & mask;
    return slot;
}

int64_t ElementPatternList::Find(uint64_t key) const {
    // With no table yet, the mask in Slot would wrap round and the probe would read past the end.
    if (slots_.empty()) return -1;
    const size_t slot = Slot(key);
    return slots_[slot] == 0 ? -1 : int64_t{slots_[slot]} - 1;
}

void ElementPatternList::Grow() {
    std::vector<uint64_t> keys = std::move(keys_);
    std::vector<uint32_t> slots = std::move(slots_);
    // Sizes run 0, 16, 32 and so on, which keeps the mask in Slot valid.
    const size_t size = std::max<size_t>(16, slots.size() * 2);
    keys_.assign(size, 0);
    slots_.assign(size, 0);
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == 0) continue;
        // The mask has changed, so each key is placed anew. The keys are distinct, so Slot returns
        // a free slot here.
        const size_t slot = Slot(keys[i]);
        keys_[slot] = keys[i];
        slots_[slot] = slots[i];
    }
}

void ElementPatternList::Add(std::span<const int32_t> widths, int16_t value) {
    if (const auto key = Key(widths)) {
        // Must come before Slot, whose result a new table size would make stale. Sixteen slots
        // take eight keys; the ninth gives 18 > 16 and doubles the table.
        if (2 * (packed_ + 1) > slots_.size()) Grow();
        const size_t slot = Slot(*key);
        // The first pattern of a width list stays the one it finds.
        if (slots_[slot] == 0) {
            // The slot holds index + 1 in 32 bits, so this bound keeps the sum from wrapping to 0,
            // the mark of a free slot.
            if (patterns_.size() >= UINT32_MAX) throw InvalidOperationException("Too many patterns in one list.");
            keys_[slot] = *key;
            slots_[slot] = static_cast<uint32_t>(patterns_.size() + 1);
            ++packed_;
        }
    } else {
        // One such pattern turns Contains and Match to scanning for the whole list, until Clear.
        unpacked_ = true;
    }
    int64_t total = 0;
    for (int32_t w : widths) total += w;
    if (patterns_.empty()) firstTotal_ = total;
    mixedTotals_ = mixedTotals_ || total != firstTotal_;
    // Runs before the pattern is appended, while the size is still the index the pattern will get.
    IndexValue(value, patterns_.size());
    patterns_.emplace_back(widths, value);
}

// Adding values 48 and 50 gives firstValue_ 48 and entries {1, 0, 2}; adding 47 then puts a zero
// in front and moves firstValue_ to 47. Once the span exceeds kMostValues the array is dropped,
// and it stays unused until Clear.
void ElementPatternList::IndexValue(int16_t value, size_t index) {
    if (valuesSpread_) return;
    if (byValue_.empty()) firstValue_ = value;
    if (value < firstValue_) {
        const auto before = static_cast<size_t>(firstValue_ - value);
        if (byValue_.size() + before > kMostValues) {
            valuesSpread_ = true;
            byValue_.clear();
            return;
        }
        byValue_.insert(byValue_.begin(), before, 0);
        firstValue_ = value;
    }
    const auto at = static_cast<size_t>(value - firstValue_);
    if (at >= byValue_.size()) {
        if (at >= kMostValues) {
            valuesSpread_ = true;
            byValue_.clear();
            return;
        }
        byValue_.resize(at + 1, 0);
    }
    // A later pattern of the same value leaves the entry alone, so FindValue returns the first, as
    // the scan does.
    if (byValue_[at] == 0) byValue_[at] = static_cast<uint32_t>(index + 1);
}

int32_t ElementPatternList::ModuleTotal() const {
    // Totals that are not positive or do not fit the return type also give 0.
    if (patterns_.empty() || mixedTotals_ || firstTotal_ <= 0 || firstTotal_ > INT32_MAX) return 0;
    return static_cast<int32_t>(firstTotal_);
}

void ElementPatternList::Clear() {
    patterns_.clear();
    keys_.clear();
    slots_.clear();
    packed_ = 0;
    // Resetting this flag and valuesSpread_ lets a refilled list use its indexes again.
    unpacked_ = false;
    byValue_.clear();
    firstValue_ = 0;
    valuesSpread_ = false;
    firstTotal_ = 0;
    mixedTotals_ = false;
}

bool ElementPatternList::Match(std::span<const int32_t> widths, int16_t& value) const {
    if (!unpacked_) {
        // Every pattern packs: a query that does not pack matches none.
        const auto key = Key(widths);
        const int64_t at = key ? Find(*key) : -1;
        // A stored pattern may have the value 0 too, so only the return value tells a miss.
        value = at < 0 ? 0 : patterns_[static_cast<size_t>(at)].Value;
        return at >= 0;
    }
    for (const ElementPattern& p : patterns_) {
        if (SameWidths(p.Widths, widths)) {
            value = p.Value;
            return true;
        }
    }
    value = 0;
    return false;
}

// The pointer refers into the list's storage; a later Add or Clear can invalidate it.
const ElementPattern* ElementPatternList::FindValue(int16_t value) const {
    if (valuesSpread_) {
        for (const ElementPattern& p : patterns_)
            if (p.Value == value) return &p;
        return nullptr;
    }
    if (value < firstValue_) return nullptr;
    const auto at = static_cast<size_t>(value - firstValue_);
    if (at >= byValue_.size() || byValue_[at] == 0) return nullptr;
    return &patterns_[byValue_[at] - 1];
}

bool ElementPatternList::FindByValue(int16_t value, std::vector<int32_t>& widths) const {
    if (const ElementPattern* p = FindValue(value)) {
        widths = p->Widths;
        return true;
    }
    widths.clear();
    return false;
}

// ---- LinearSymbologyDefinition --------------------------------------------------

int32_t LinearSymbologyDefinition::GetGapElements(int32_t) const { return 0; }

int32_t LinearSymbologyDefinition::GetGapBeforeStop() const { return 0; }

const ElementPatternList* LinearSymbologyDefinition::ListOfKind(int32_t kind) const {
    switch (kind) {
        case PatternKind::Start: return &start_;
        case PatternKind::Character: return &characters_;
        case PatternKind::Stop: return &stop_;
        // The centre guard and half kinds have no list here.
        default: return nullptr;
    }
}

bool LinearSymbologyDefinition::MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const {
    value = 0;
    const ElementPatternList* list = ListOfKind(kind);
    if (!list) return false;
    // Tested before At(0), which would otherwise fail with a message about the index instead of
    // the kind.
    if (list->Empty()) ThrowArgumentOutOfRange("kind", "The definition has no pattern of this kind.");
    if (widths.size() != list->At(0).Widths.size()) return false;
    return list->Match(widths, value);
}

bool LinearSymbologyDefinition::GetPattern(int16_t value, int32_t kind, std::vector<int32_t>& widths) const {
    // FindPattern is virtual, so an override of it also changes this method and LengthOfValue.
    if (const ElementPattern* p = FindPattern(value, kind)) {
        widths = p->Widths;
        return true;
    }
    widths.clear();
    return false;
}

const ElementPattern* LinearSymbologyDefinition::FindPattern(int16_t value, int32_t kind) const {
    const ElementPatternList* list = ListOfKind(kind);
    return list ? list->FindValue(value) : nullptr;
}

int32_t LinearSymbologyDefinition::ModulesOfKind(int32_t kind) const {
    const ElementPatternList* list = ListOfKind(kind);
    return list ? list->ModuleTotal() : 0;
}

int32_t LinearSymbologyDefinition::GetPatternLength(int16_t value) const {
    // The definition is const and may be shared between threads, so the cache is filled exactly
    // once.
    std::call_once(lengthsOnce_, [&] {
        int32_t least = INT32_MAX, greatest = INT32_MIN;
        for (const ElementPatternList* list : {&start_, &stop_, &characters_})
            for (const ElementPattern& p : *list) {
                least = std::min<int32_t>(least, p.Value);
                greatest = std::max<int32_t>(greatest, p.Value);
            }
        // Without patterns least stays above greatest, which skips the cache and also keeps the
        // subtraction from overflowing. Values 48 to 57, 256 and 257 make 210 entries, with -1 in
        // the gap between.
        if (least <= greatest && greatest - least < kMostLengths) {
            std::vector<int32_t> lengths(static_cast<size_t>(greatest - least + 1));
            for (int32_t v = least; v <= greatest; ++v) {
                // An exception leaving call_once would make every later call start over. The
                // marked value goes to LengthOfValue again when asked for, which throws with its
                // message.
                try {
                    lengths[static_cast<size_t>(v - least)] = LengthOfValue(static_cast<int16_t>(v));
                } catch (const std::exception&) {
                    lengths[static_cast<size_t>(v - least)] = kDiffering;
                }
            }
            lengthsFirst_ = least;
            lengths_ = std::move(lengths);
        }
    });
    const int64_t at = int64_t{value} - lengthsFirst_;
    if (at >= 0 && at < static_cast<int64_t>(lengths_.size()) && lengths_[static_cast<size_t>(at)] != kDiffering)
        return lengths_[static_cast<size_t>(at)];
    return LengthOfValue(value);
}

int32_t LinearSymbologyDefinition::LengthOfValue(int16_t value) const {
    int32_t length = -1;
    // Compares the first pattern of the value in each list; further patterns of that value in the
    // same list are not looked at.
    for (int32_t kind : {PatternKind::Start, PatternKind::Stop, PatternKind::Character}) {
        const ElementPattern* p = FindPattern(value, kind);
        if (!p) continue;
        const auto count = static_cast<int32_t>(p->Widths.size());
        if (length >= 0 && count != length) {
            char type[24];
            std::snprintf(type, sizeof type, "0x%llX", static_cast<unsigned long long>(GetReadType()));
            throw InvalidOperationException("The patterns of value " + std::to_string(value) +
                                            " differ in length in the definition of read type " + type + ".");
        }
        length = count;
    }
    return length;
}

}  // namespace zelkar::recognition
