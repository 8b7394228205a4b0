// The GPOS table: its lookups, and pair kerning through the pair-adjustment
// subtables.
#include "fonts/gpos_table.hpp"

#include <mutex>

#include "fonts/gpos_subtables.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {

namespace {

// Guards the one-time gathering of pair-adjustment subtables of every table.
std::mutex& GposLock() {
    // A function-local static is initialised once even when threads arrive together. The mutex is
    // shared by all tables, so gathering for one briefly holds up gathering for another.
    static std::mutex lock;
    return lock;
}

}  // namespace

using detail::ReadSubtable;

int32_t GposSubtable::GetPairKerning(int32_t, int32_t) const { return 0; }

// Scans the first glyph's set in stored order, so the first of any duplicate entries wins.
int32_t PairPosFormat1::GetPairKerning(int32_t first, int32_t second) const {
    if (!coverage) return 0;
    const int32_t i = coverage->IndexOf(first);
    if (i < 0 || static_cast<size_t>(i) >= pairSets.size()) return 0;
    const uint16_t g = static_cast<uint16_t>(second);
    for (const PairValueRecord& r : pairSets[static_cast<size_t>(i)]) {
        if (r.secondGlyph != g) continue;
        // value1 decides whenever it is present, even if its xAdvance is 0; value2 is consulted
        // just when valueFormat1 was 0.
        if (r.value1) return r.value1->xAdvance;
        if (r.value2) return r.value2->xAdvance;
        return 0;
    }
    return 0;
}

int32_t PairPosFormat2::GetPairKerning(int32_t first, int32_t second) const {
    if (!coverage || !classDef1 || !classDef2) return 0;
    if (coverage->IndexOf(first) < 0) return 0;
    const int32_t c1 = classDef1->GetClass(first);
    const int32_t c2 = classDef2->GetClass(second);
    if (c1 < 0 || c2 < 0 || c1 >= class1Count || c2 >= class2Count) return 0;
    // Row-major index: with class2Count 4, classes 2 and 1 give 2 * 4 + 1 = 9. The bounds check
    // after it also covers the empty records left when neither value format has a field.
    const size_t at = static_cast<size_t>(c1) * class2Count + static_cast<size_t>(c2);
    if (at >= records.size()) return 0;
    const Class2Record& r = records[at];
    if (r.value1) return r.value1->xAdvance;
    if (r.value2) return r.value2->xAdvance;
    return 0;
}

// Frees the list alone, since the subtables it points to belong to lookups. The pointer is null if
// no query ran, and deleting null does nothing.
GposTable::~GposTable() { delete pairAdjustments_.load(std::memory_order_acquire); }

// The lookup is completed locally and then moved in, so a subtable that throws leaves lookups
// unchanged.
void GposTable::AddLookup(LayoutReader& reader, int64_t lookupStart, uint16_t lookupType, uint16_t lookupFlag,
                          const std::vector<uint16_t>& subtableOffsets, uint16_t markFilteringSet) {
    Lookup lookup;
    lookup.lookupFlag = lookupFlag;
    lookup.markFilteringSet = markFilteringSet;
    lookup.subtables.reserve(subtableOffsets.size());
    for (const uint16_t o : subtableOffsets) lookup.subtables.push_back(ReadSubtable(reader, lookupStart + o, lookupType));
    lookups.push_back(std::move(lookup));
}

const std::vector<const GposSubtable*>& GposTable::GatherPairAdjustments() const {
    std::lock_guard<std::mutex> guard(GposLock());
    // Checked again under the lock, as another thread may have published the list while this one
    // waited; storing a second list would leak the first.
    if (const auto* published = pairAdjustments_.load(std::memory_order_acquire)) return *published;
    auto list = std::make_unique<std::vector<const GposSubtable*>>();
    for (const Lookup& lookup : lookups) {
        for (const auto& subtable : lookup.subtables) {
            const LayoutSubtable* s = subtable.get();
            if (dynamic_cast<const PairPosFormat1*>(s) || dynamic_cast<const PairPosFormat2*>(s)) {
                list->push_back(static_cast<const GposSubtable*>(s));
            }
        }
    }
    // The unique_ptr frees the list if a push_back throws. Ownership passes to the atomic once the
    // list is complete, and the release store pairs with the acquire loads of readers that take no
    // lock.
    const auto* published = list.release();
    pairAdjustments_.store(published, std::memory_order_release);
    return *published;
}

int32_t GposTable::GetPairKerning(int32_t first, int32_t second) const {
    const auto* list = pairAdjustments_.load(std::memory_order_acquire);
    const std::vector<const GposSubtable*>& pairs = list ? *list : GatherPairAdjustments();
    for (const GposSubtable* s : pairs) {
        const int32_t v = s->GetPairKerning(first, second);
        // A zero does not end the search, even from a subtable that lists the pair: results of 0
        // and then -50 give -50.
        if (v != 0) return v;
    }
    return 0;
}

}  // namespace zelkar::fonts
