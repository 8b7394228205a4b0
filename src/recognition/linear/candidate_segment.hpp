#pragma once
// Candidates of the width matcher: idealised element sequences of a row in
// whole modules (a 100-module quiet zone, start, characters, stop, 100), each
// with the score of its fit to the row, and the readings of each character
// position that the candidates combine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

struct CandidateSegment {
    std::vector<int32_t> Widths;
    float Score = 0;

    CandidateSegment() = default;
    explicit CandidateSegment(std::vector<int32_t> widths) : Widths(std::move(widths)) {}

    // Inserts before position i, 0 <= i <= count - 1; otherwise an
    // out-of-range failure.
    void InsertAt(int64_t i, int32_t value);
    // New segments with copied widths, in the same order.
    static std::vector<CandidateSegment> CopyAll(const std::vector<CandidateSegment>& list);
    // The widths in decimal, joined by ','.
    std::string ToString() const;
};

// One accepted reading of one character position (1-based).
struct PositionedPattern {
    std::vector<int32_t> Widths;
    int32_t Position = 0;

    static int32_t MinPosition(const std::vector<PositionedPattern>& list);
    static int32_t MaxPosition(const std::vector<PositionedPattern>& list);
    static std::vector<const PositionedPattern*> AtPosition(const std::vector<PositionedPattern>& list,
                                                            int32_t position);
};

// How the readings of a row combine into candidates.
struct CandidateAssembly {
    static constexpr size_t kMaxCombinations = 1024;
    static constexpr int32_t kQuietZone = 100;
    // Room Combine leaves in each sequence for the ends Frame puts on.
    static constexpr size_t kFrameRoom = 32;

    // Whether the readings stay within 1024 entries and a running product of
    // the readings per position within 1024.
    static bool WithinLimits(const std::vector<PositionedPattern>& readings);
    // Every combination of one reading per position, in position order; a
    // gap of 1 after each position when gapped, the guard widths after
    // position guardAfter (when it is above 0).
    static std::vector<CandidateSegment> Combine(const std::vector<PositionedPattern>& readings, bool gapped,
                                                 int32_t guardAfter, const std::vector<int32_t>& guard);
    // Frames each sequence: a leading gap when gapped, start, stop and the
    // two quiet zones.
    static void Frame(std::vector<CandidateSegment>& list, const std::vector<int32_t>& start,
                      const std::vector<int32_t>& stop, bool gapped);
    // Code 93 twins: every sequence gets the value inserted at count - back
    // (count including the closing quiet zone); the unchanged copies follow.
    static void AddTwins(std::vector<CandidateSegment>& list, int32_t value, int32_t back);
};

// Items i..j of a list (either order, inclusive), as ListTools::SubRange:
// none when an index lies outside the list.
std::optional<std::vector<int32_t>> SubRange(const std::vector<int32_t>& list, int64_t i, int64_t j);

}  // namespace zelkar::recognition
