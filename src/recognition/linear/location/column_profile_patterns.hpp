#pragma once
// Candidate bar/space patterns of an upright region picture (bars running
// top to bottom) from the share of dark pixels in each column: the whole
// profile, horizontal bands of it and the peak analysis. A pattern holds
// one value per column, 0 dark and 255 light.
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

using ProfilePattern = std::vector<int32_t>;

struct ProfileRun {
    uint8_t value = 255;
    int32_t length = 0;
};

struct ColumnProfilePatterns {
    static std::vector<ProfilePattern> Extract(const GrayImage& picture);
    static std::vector<float> DarkFraction(const GrayImage& picture);
    // The same over rows top to bottom (exclusive) only.
    static std::vector<float> DarkFractionOfRows(const GrayImage& picture, int32_t top, int32_t bottom);
    static ProfilePattern Binarize(const std::vector<float>& profile);
    static std::vector<ProfileRun> ToRuns(const ProfilePattern& pattern);
    static ProfilePattern FromRuns(const std::vector<ProfileRun>& runs);
    static ProfilePattern Widen(const ProfilePattern& pattern);
    static ProfilePattern WidenIfFewSingles(const ProfilePattern& pattern);
    static std::vector<ProfilePattern> PeakPatterns(const std::vector<float>& profile);
    static std::vector<int32_t> PeakMap(const std::vector<float>& profile);
    static void ResolveStretch(const std::vector<float>& profile, int32_t from, int32_t to, bool leading,
                               ProfilePattern& pattern);
    static std::vector<ProfilePattern> BandPatterns(const GrayImage& picture, int32_t fewest, int32_t most,
                                                    int32_t rowsPerBand);
    static std::vector<GrayImage> SplitBands(const GrayImage& picture, int32_t bandHeight);
    static bool SamePattern(const ProfilePattern& a, const ProfilePattern& b) { return a == b; }
    static bool ContainsPattern(const std::vector<ProfilePattern>& list, const ProfilePattern& p);
};

}  // namespace zelkar::recognition
