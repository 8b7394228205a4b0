/*
 * Builds complete width sequences from the readings found at each character position. WithinLimits
 * is the check to make first, as Combine itself sets no bound on the number of sequences. Combine
 * then multiplies the readings out, Frame puts the start, stop and quiet zones around each result,
 * and AddTwins relies on that framing because it counts from the closing quiet zone. SubRange is
 * the bounds-checked slicing that supplies runs to the matching step.
 */
#include "recognition/linear/candidate_segment.hpp"

#include <algorithm>
#include <climits>
#include <span>

#include "util/errors.hpp"

namespace zelkar::recognition {

// Appending is refused too, and an empty sequence accepts no index at all.
void CandidateSegment::InsertAt(int64_t i, int32_t value) {
    if (i < 0 || i > static_cast<int64_t>(Widths.size()) - 1)
        ThrowArgumentOutOfRange("i", "A candidate element is inserted before an existing one, not at " +
                                         std::to_string(i));
    Widths.insert(Widths.begin() + static_cast<std::ptrdiff_t>(i), value);
}

// Only the widths are carried over; the copies start with a score of 0, so scoring belongs after
// any copying.
std::vector<CandidateSegment> CandidateSegment::CopyAll(const std::vector<CandidateSegment>& list) {
    std::vector<CandidateSegment> copies;
    copies.reserve(list.size());
    for (const CandidateSegment& s : list) copies.emplace_back(s.Widths);
    return copies;
}

std::string CandidateSegment::ToString() const {
    std::string text;
    for (size_t i = 0; i < Widths.size(); ++i) {
        if (i) text.push_back(',');
        text += std::to_string(Widths[i]);
    }
    return text;
}

// An empty list gives INT_MAX here and INT_MIN from MaxPosition, so a loop from one to the other
// does not run.
int32_t PositionedPattern::MinPosition(const std::vector<PositionedPattern>& list) {
    int32_t m = INT_MAX;
    for (const auto& p : list) m = std::min(m, p.Position);
    return m;
}

int32_t PositionedPattern::MaxPosition(const std::vector<PositionedPattern>& list) {
    int32_t m = INT_MIN;
    for (const auto& p : list) m = std::max(m, p.Position);
    return m;
}

// The pointers refer into the given list and hold only while it is neither changed nor destroyed.
std::vector<const PositionedPattern*> PositionedPattern::AtPosition(const std::vector<PositionedPattern>& list,
                                                                    int32_t position) {
    std::vector<const PositionedPattern*> found;
    for (const auto& p : list)
        if (p.Position == position) found.push_back(&p);
    return found;
}

bool CandidateAssembly::WithinLimits(const std::vector<PositionedPattern>& readings) {
    if (readings.empty() || readings.size() > kMaxCombinations) return false;
    const int32_t lo = PositionedPattern::MinPosition(readings), hi = PositionedPattern::MaxPosition(readings);
    uint64_t product = 1;
    // A 64-bit counter can step past a highest position of INT_MAX without overflow.
    for (int64_t pos = lo; pos <= hi; ++pos) {
        uint64_t count = 0;
        for (const auto& p : readings) count += p.Position == pos;
        // A position without readings counts as a factor of 1. Ten positions with two readings
        // each reach 1024 and pass; an eleventh fails. Stopping at the first excess also keeps the
        // product small.
        product *= std::max<uint64_t>(count, 1);
        if (product > kMaxCombinations) return false;
    }
    return true;
}

std::vector<CandidateSegment> CandidateAssembly::Combine(const std::vector<PositionedPattern>& readings, bool gapped,
                                                         int32_t guardAfter, const std::vector<int32_t>& guard) {
    std::vector<CandidateSegment> sequences;
    if (readings.empty()) return sequences;
    const int32_t lo = PositionedPattern::MinPosition(readings), hi = PositionedPattern::MaxPosition(readings);
    // The readings of each position in list order, sorted by position once
    // (a counting sort) instead of a search per position; positions spread
    // far beyond the readings are searched one by one.
    const auto positions = static_cast<uint64_t>(int64_t{hi} - lo + 1);
    // Bounds the table by the number of readings, so one stray far position cannot make it huge.
    const bool sort = positions <= 2 * readings.size() + 64;
    std::vector<uint32_t> firsts;
    std::vector<const PositionedPattern*> sorted;
    if (sort) {
        firsts.assign(static_cast<size_t>(positions) + 1, 0);
        // Counts go one slot higher than their position, so the running sum leaves each position's
        // first index in its own slot. Positions 1,1,2 give 0,2,1 and then 0,2,3: position 1 owns
        // entries 0 and 1, position 2 owns entry 2.
        for (const auto& p : readings) ++firsts[static_cast<size_t>(int64_t{p.Position} - lo) + 1];
        for (size_t k = 1; k < firsts.size(); ++k) firsts[k] += firsts[k - 1];
        sorted.resize(readings.size());
        // Separate write cursors keep the starts intact for the lookups below, and filling in list
        // order keeps readings of one position in their original order.
        std::vector<uint32_t> next(firsts.begin(), firsts.end() - 1);
        for (const auto& p : readings) sorted[next[static_cast<size_t>(int64_t{p.Position} - lo)]++] = &p;
    }
    // A sequence's length once combined: the longest reading of each
    // position, the gaps and the guard, with room for Frame's ends (each
    // sequence allocates once).
    size_t longest = kFrameRoom;
    if (sort) {
        for (size_t k = 0; k + 1 < firsts.size(); ++k) {
            size_t most = 0;
            for (uint32_t e = firsts[k]; e < firsts[k + 1]; ++e) most = std::max(most, sorted[e]->Widths.size());
            longest += most + (gapped ? 1 : 0);
        }
        if (guardAfter > 0 && guardAfter >= lo && guardAfter <= hi) longest += guard.size();
    }
    // Copying a vector does not carry over its spare capacity, so each new sequence reserves the
    // full length before it is filled.
    auto reserved = [&](const std::vector<int32_t>& widths) {
        CandidateSegment segment;
        segment.Widths.reserve(std::max(longest, widths.size()));
        segment.Widths.assign(widths.begin(), widths.end());
        return segment;
    };
    std::vector<const PositionedPattern*> found;
    for (int64_t pos = lo; pos <= hi; ++pos) {
        std::span<const PositionedPattern* const> entries;
        if (sort) {
            const auto k = static_cast<size_t>(pos - lo);
            entries = {sorted.data() + firsts[k], firsts[k + 1] - firsts[k]};
        } else {
            found = PositionedPattern::AtPosition(readings, static_cast<int32_t>(pos));
            entries = found;
        }
        // The lowest position has at least one reading by definition, so the sequences are seeded
        // here.
        if (pos == lo) {
            for (const PositionedPattern* e : entries) sequences.push_back(reserved(e->Widths));
        } else if (entries.size() == 1) {
            for (CandidateSegment& s : sequences) s.Widths.insert(s.Widths.end(), entries[0]->Widths.begin(),
                                                                  entries[0]->Widths.end());
        } else if (!entries.empty()) {
            std::vector<CandidateSegment> next;
            next.reserve(sequences.size() * entries.size());
            // With the readings outside and the sequences inside, earlier positions vary fastest:
            // A,B followed by C,D gives AC, BC, AD, BD.
            for (const PositionedPattern* e : entries) {
                for (const CandidateSegment& s : sequences) {
                    CandidateSegment copy = reserved(s.Widths);
                    copy.Widths.insert(copy.Widths.end(), e->Widths.begin(), e->Widths.end());
                    next.push_back(std::move(copy));
                }
            }
            sequences = std::move(next);
        }
        // The gap also follows the last character, which is why Frame adds one only after the
        // start. A position without readings still gets its gap.
        if (gapped)
            for (CandidateSegment& s : sequences) s.Widths.push_back(1);
        if (guardAfter > 0 && pos == guardAfter)
            for (CandidateSegment& s : sequences) s.Widths.insert(s.Widths.end(), guard.begin(), guard.end());
    }
    return sequences;
}

// Start 2,1,1 with a gap becomes the lead 100,2,1,1,1, built once and put before every sequence.
void CandidateAssembly::Frame(std::vector<CandidateSegment>& list, const std::vector<int32_t>& start,
                              const std::vector<int32_t>& stop, bool gapped) {
    // Quiet zone, start, (gap,) the characters, stop, quiet zone: the ends
    // put on in place (Combine leaves room for them).
    std::vector<int32_t> lead;
    lead.reserve(start.size() + 2);
    lead.push_back(kQuietZone);
    lead.insert(lead.end(), start.begin(), start.end());
    if (gapped) lead.push_back(1);
    for (CandidateSegment& s : list) {
        // Has no effect when Combine left enough room; otherwise it limits the growth to one
        // reallocation.
        s.Widths.reserve(s.Widths.size() + lead.size() + stop.size() + 1);
        s.Widths.insert(s.Widths.begin(), lead.begin(), lead.end());
        s.Widths.insert(s.Widths.end(), stop.begin(), stop.end());
        s.Widths.push_back(kQuietZone);
    }
}

// The copies are taken before the insertion, or they would carry the value as well. The list
// doubles in length, and back must lie between 1 and the sequence's length, or InsertAt fails.
// With 30 widths and back = 8, the value goes in at index 22.
void CandidateAssembly::AddTwins(std::vector<CandidateSegment>& list, int32_t value, int32_t back) {
    std::vector<CandidateSegment> copies = CandidateSegment::CopyAll(list);
    for (CandidateSegment& s : list) s.InsertAt(static_cast<int64_t>(s.Widths.size()) - back, value);
    for (CandidateSegment& s : copies) list.push_back(std::move(s));
}

std::optional<std::vector<int32_t>> SubRange(const std::vector<int32_t>& list, int64_t i, int64_t j) {
    const auto n = static_cast<int64_t>(list.size());
    if (i < 0 || j < 0 || i >= n || j >= n) return std::nullopt;
    // Swapped indices select the same items, still in list order rather than reversed: 5 and 3
    // give items 3, 4, 5.
    const int64_t lo = std::min(i, j), hi = std::max(i, j);
    return std::vector<int32_t>(list.begin() + lo, list.begin() + hi + 1);
}

}  // namespace zelkar::recognition
