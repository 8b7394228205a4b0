#pragma once
// Matching measured element widths against PDF417 patterns: proportion
// tests for the start and stop patterns, then four rounding variants of the
// widths to whole modules whose width keys vote through a dictionary.

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "recognition/pdf417/pdf417_cluster_tables.hpp"

namespace zelkar::recognition {

// Pseudo-codewords of the start and the stop pattern.
inline constexpr int32_t kPdf417StartValue = 9393;
inline constexpr int32_t kPdf417StopValue = 9394;

struct Pdf417PatternDescriptor {
    int32_t ElementCount;
    int32_t ModuleCount;
    int32_t Lowest;
    int32_t Highest;
    int32_t StartValue;
    int32_t StopValue;
};

// Match kinds.
enum class Pdf417MatchKind : int32_t { Start = 0, Stop = 1, Entry = 2 };

class Pdf417PatternMatcher {
public:
    // Binds the inputs; they must outlive the matcher.
    static Pdf417PatternMatcher Create(std::span<const int32_t> runs, const Pdf417PatternDictionary& dictionary,
                                       int32_t startIndex, const Pdf417PatternDescriptor& descriptor) {
        return Pdf417PatternMatcher(runs, dictionary, startIndex, descriptor);
    }

    // The matched value (a dictionary value within the descriptor's range,
    // or its start or stop value from the proportion tests), else -1.
    int32_t Match(Pdf417MatchKind kind) const;

    // The four roundings behind Match of 1 to 16 widths to `modules`
    // modules (forward, forward turned, backward, backward turned), each its
    // summed |carries| and width key. Every width times `modules` must be 1
    // or more and the sum times (modules + 2) below 2^31, else an argument
    // failure.
    static std::array<std::pair<int64_t, int32_t>, 4> Roundings(std::span<const int32_t> widths, int32_t modules);

private:
    Pdf417PatternMatcher(std::span<const int32_t> runs, const Pdf417PatternDictionary& dictionary, int32_t startIndex,
                         const Pdf417PatternDescriptor& descriptor)
        : runs_(runs), dictionary_(&dictionary), startIndex_(startIndex), descriptor_(descriptor) {}

    std::span<const int32_t> runs_;
    const Pdf417PatternDictionary* dictionary_;
    int32_t startIndex_;
    Pdf417PatternDescriptor descriptor_;
};

}  // namespace zelkar::recognition
