#pragma once
// The multi-width engine of the symbologies whose patterns of a kind all
// span one module count (Code 93, Code 16K rows). A row the MultiWidthEngine
// reads nothing on is decoded again with patterns that also match by their
// edge distances: each bar with the space after it and each space with the
// bar after it, in units of the pattern's whole width over its modules.
// Those sums keep their length when every bar gains what its spaces lose
// (gray edge pixels binarised dark) and when a module is two and three
// pixels by turns, where rounding each element on its own fails.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "recognition/linear/decoding_engine.hpp"

namespace zelkar::recognition {

class EdgeDistanceEngine final : public MultiWidthEngine {
public:
    static const EdgeDistanceEngine& Instance();

    // The MultiWidthEngine's decode when it reads a symbol; else the decode
    // whose patterns also match by edge distances.
    std::shared_ptr<DecodedResult> DecodeRow(const ScanLine& line, const LinearSymbologyDefinition& definition,
                                             std::span<const int32_t> runs, float hint) const override;
    // The match by edge distances, else (but for a start, which the first
    // decode tried) the MultiWidthEngine's match.
    bool MatchPatternAt(std::span<const int32_t> runs, int64_t index, const LinearSymbologyDefinition& definition,
                        int32_t kind, std::vector<int32_t>& modules, int16_t& value) const override;
    // The first start matched by its edges.
    int64_t FindStart(std::span<const int32_t> runs, int64_t from,
                      const LinearSymbologyDefinition& definition) const override;

    // Most elements of a pattern the edge match reads.
    static constexpr size_t kMostElements = 16;
    // The pattern of the kind whose edge distances the widths give, each
    // rounded to whole modules, and whose elements then lie within
    // kElementSlack of a module of their widths once one gain is taken off
    // the first colour and put on the other (at most kMostGain modules): its
    // module counts and value. False when none fits, when the kind's
    // patterns span different module counts, or when a pair further than
    // kNearHalf from its count gives another fitting pattern with its other
    // count.
    static bool MatchByEdges(std::span<const int32_t> widths, const LinearSymbologyDefinition& definition,
                             int32_t kind, std::array<int32_t, kMostElements>& modules, int16_t& value);
    static constexpr float kNearHalf = 0.48f;
    static constexpr float kElementSlack = 0.5f;
    static constexpr float kMostGain = 0.6f;
    // The gain of the first colour over the widths at the module given:
    // the mean of the differences from the modules, the other colour's
    // counted negative.
    static double GainOf(std::span<const int32_t> widths, std::span<const int32_t> modules, double module);
    // Whether each width lies within the slack of its modules at the
    // module given, once the gain is taken off the first colour and put on
    // the other.
    static bool FitsWithGain(std::span<const int32_t> widths, std::span<const int32_t> modules, double module,
                             double gain, double slack = kElementSlack);
    // The slack of a start or stop pattern at the module of the character
    // beside it: lines of few samples a module (1.5 px) leave wide bars up
    // to three quarters of a module off, an outer bar cut short by a line
    // that leaves the row misses a module or more.
    static constexpr double kEndSlack = 0.8;

protected:
    // The symbol of the base decode when its start and stop patterns also
    // fit the module and gain of the character beside them (within
    // kEndSlack): the pattern's own width misjudges the module when a line
    // ends inside the outer bar (a line at an angle leaving a stacked row),
    // and the edge match then finds another pattern.
    std::shared_ptr<DecodedResult> DecodeSymbol(Call& call, int64_t& n, int16_t startValue,
                                                std::vector<int32_t>& modules) const override;
    // This engine's own start search (not the multi-width engine's), the
    // start's modules and value kept: one pass that goes on past a start
    // not taken.
    int64_t SearchStartFor(std::span<const int32_t> runs, int64_t from, const LinearSymbologyDefinition& definition,
                           std::vector<int32_t>& modules, int16_t& value, const StartCheck& take) const override;

private:
    EdgeDistanceEngine() = default;
    // The first start at or after from matched by its edges that take
    // takes (none: every start), its modules in found and value.
    static int64_t SearchEdgeStart(std::span<const int32_t> runs, int64_t from,
                                   const LinearSymbologyDefinition& definition,
                                   std::array<int32_t, kMostElements>& found, int16_t& value, const StartCheck& take);
    // The pattern of the kind the pair counts give that fits the widths at
    // the unit with one gain (as MatchByEdges).
    static bool PatternOfPairs(std::span<const int32_t> widths, const std::array<int32_t, kMostElements>& pairs,
                               const LinearSymbologyDefinition& definition, int32_t kind, double unit,
                               std::array<int32_t, kMostElements>& modules, int16_t& value);
};

}  // namespace zelkar::recognition
