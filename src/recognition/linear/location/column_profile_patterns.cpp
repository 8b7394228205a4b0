/*
 * Turns a picture of upright bars into a list of distinct 0/255 column patterns. Extract drives
 * the work: it binarizes the dark share per column of the whole picture and of its horizontal
 * bands, adds two readings from PeakPatterns, and widens each pattern, with the mirrored whole
 * pattern last. The peak route runs from PeakMap's marks through ResolveStretch. No state is kept
 * between calls, and patterns stay in the order in which they were first added.
 */
#include "recognition/linear/location/column_profile_patterns.hpp"

#include <algorithm>
#include <cmath>

namespace zelkar::recognition {

namespace {

void AddUnique(std::vector<ProfilePattern>& list, ProfilePattern p) {
    if (!ColumnProfilePatterns::ContainsPattern(list, p)) list.push_back(std::move(p));
}

// Light runs raised to the shortest dark run (at most 200), after runs
// below 2 were raised to 2 when `singles` allows it.
ProfilePattern WidenRuns(const ProfilePattern& pattern, bool raiseSingles) {
    auto runs = ColumnProfilePatterns::ToRuns(pattern);
    if (raiseSingles)
        for (auto& r : runs) r.length = std::max(r.length, 2);
    // With no dark run the limit stays at 200, so an all-light pattern of 50 columns comes out 200
    // long.
    int32_t shortestDark = 200;
    for (const auto& r : runs)
        if (r.value == 0) shortestDark = std::min(shortestDark, r.length);
    // Dark runs keep their length here and light runs only grow, so indexes of the result no
    // longer name picture columns. Runs of dark 3, light 1, dark 5 become 3, 3, 5.
    for (auto& r : runs)
        if (r.value != 0) r.length = std::max(r.length, shortestDark);
    return ColumnProfilePatterns::FromRuns(runs);
}

}  // namespace

bool ColumnProfilePatterns::ContainsPattern(const std::vector<ProfilePattern>& list, const ProfilePattern& p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

std::vector<float> ColumnProfilePatterns::DarkFraction(const GrayImage& picture) {
    return DarkFractionOfRows(picture, 0, picture.Height);
}

std::vector<float> ColumnProfilePatterns::DarkFractionOfRows(const GrayImage& picture, int32_t top, int32_t bottom) {
    const size_t w = static_cast<size_t>(std::max(picture.Width, 0));
    top = std::max(top, 0);
    bottom = std::min(bottom, picture.Height);
    std::vector<int32_t> counts(w, 0);
    for (int32_t y = top; y < bottom; ++y)
        for (size_t x = 0; x < w; ++x)
            if (picture.Pixels[x + static_cast<size_t>(y) * w] == 0) ++counts[x];
    std::vector<float> profile(w, 0.0f);
    // An empty row range gives an all-zero profile, which also keeps the division below from
    // dividing by zero.
    if (bottom <= top) return profile;
    const float height = static_cast<float>(bottom - top);
    for (size_t x = 0; x < w; ++x) profile[x] = static_cast<float>(counts[x]) / height;
    return profile;
}

ProfilePattern ColumnProfilePatterns::Binarize(const std::vector<float>& profile) {
    ProfilePattern p(profile.size());
    // A column that is exactly half dark counts as light.
    for (size_t i = 0; i < profile.size(); ++i) p[i] = profile[i] > 0.5f ? 0 : 255;
    return p;
}

std::vector<ProfileRun> ColumnProfilePatterns::ToRuns(const ProfilePattern& pattern) {
    std::vector<ProfileRun> runs;
    for (int32_t v : pattern) {
        const uint8_t value = v > 0 ? 255 : 0;
        if (runs.empty() || runs.back().value != value) runs.push_back({value, 0});
        ++runs.back().length;
    }
    return runs;
}

ProfilePattern ColumnProfilePatterns::FromRuns(const std::vector<ProfileRun>& runs) {
    ProfilePattern p;
    for (const auto& r : runs) p.insert(p.end(), static_cast<size_t>(std::max(r.length, 0)), r.value);
    return p;
}

ProfilePattern ColumnProfilePatterns::Widen(const ProfilePattern& pattern) { return WidenRuns(pattern, true); }

ProfilePattern ColumnProfilePatterns::WidenIfFewSingles(const ProfilePattern& pattern) {
    const auto runs = ToRuns(pattern);
    int32_t singles = 0;
    for (const auto& r : runs) singles += r.length <= 1;
    // The share must stay below 0.15: 2 singles in 20 runs allow raising them, 3 in 20 do not.
    // Light runs are still raised to the shortest dark run either way.
    const bool few = !runs.empty() && static_cast<double>(singles) / static_cast<double>(runs.size()) < 0.15;
    return WidenRuns(pattern, few);
}

// Marks columns of at least 0.5 as 1 and their direct neighbours as 2 when these reach 0.12; the
// rest stay 0. A mark written to the right is provisional, as the next step replaces it with 1 if
// that column is a peak itself. Shares 0.05, 0.2, 0.8, 0.6, 0.1 give 0, 2, 1, 1, 0.
std::vector<int32_t> ColumnProfilePatterns::PeakMap(const std::vector<float>& v) {
    const size_t n = v.size();
    std::vector<int32_t> map(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!(v[i] >= 0.5f)) continue;
        map[i] = 1;
        if (i > 0 && map[i - 1] != 1) map[i - 1] = v[i - 1] >= 0.12f ? 2 : 0;
        if (i + 1 < n) map[i + 1] = v[i + 1] >= 0.12f ? 2 : 0;
    }
    return map;
}

// Decides the columns from..to, both inclusive, and overwrites them in the pattern. They start out
// dark and only the end columns can turn light, so a nearly even stretch of sufficient darkness
// stays wholly dark. `leading` selects which end is given up when neither reaches 0.65: shares
// 0.2, 0.9, 0.3 give 255, 0, 0 when leading and 0, 0, 255 otherwise.
void ColumnProfilePatterns::ResolveStretch(const std::vector<float>& v, int32_t from, int32_t to, bool leading,
                                           ProfilePattern& pattern) {
    const int32_t n = to - from + 1;
    if (n <= 0) return;
    std::vector<int32_t> values(static_cast<size_t>(n), 0);
    const float f = v[static_cast<size_t>(from)], l = v[static_cast<size_t>(to)];
    float mean = 0;
    for (int32_t i = from; i <= to; ++i) mean += v[static_cast<size_t>(i)];
    mean /= static_cast<float>(n);
    float spread = 0;
    for (int32_t i = from; i <= to; ++i) spread = std::max(spread, std::fabs(v[static_cast<size_t>(i)] - mean));
    int32_t& first = values.front();
    int32_t& last = values.back();
    if (n == 1) {
        first = f >= 0.65f ? 0 : 255;
    } else if (spread <= 0.2f && mean >= 0.35f) {
    } else if (n == 2 && mean < 0.35f) {
        first = last = 255;
    } else if (n > 2 && leading) {
        if (f >= 0.65f) {
            if (l < 0.05f) last = 255;
        } else if (l >= 0.65f) {
            if (f < 0.5f) first = 255;
        } else {
            first = 255;
            // The other end turns light as well only when both ends together hold under 0.05.
            if (!(f + l >= 0.05f)) last = 255;
        }
    } else if (n > 2) {
        if (l >= 0.65f) {
            if (f < 0.05f) first = 255;
        } else if (f >= 0.65f) {
            if (l < 0.5f) last = 255;
        } else {
            last = 255;
            if (!(f + l >= 0.05f)) first = 255;
        }
    }
    std::copy(values.begin(), values.end(), pattern.begin() + from);
}

std::vector<ProfilePattern> ColumnProfilePatterns::PeakPatterns(const std::vector<float>& profile) {
    const int32_t n = static_cast<int32_t>(profile.size());
    const auto map = PeakMap(profile);
    ProfilePattern leading(profile.size(), 255), trailing(profile.size(), 255);
    auto resolve = [&](int32_t from, int32_t to) {
        ResolveStretch(profile, from, to, true, leading);
        ResolveStretch(profile, from, to, false, trailing);
    };
    int32_t start = -1, twos = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t m = map[static_cast<size_t>(i)];
        // The last column only closes an open stretch at n - 2 and keeps its 255 in both patterns.
        if (i == n - 1) {
            if (start >= 0 && start <= n - 2) resolve(start, n - 2);
            break;
        }
        // A stretch may open on a shoulder (2), which is not counted in `twos`; the count covers
        // later shoulders only.
        if (start < 0) {
            if (m > 0) start = i, twos = 0;
            continue;
        }
        if (m == 0) {
            resolve(start, i - 1);
            start = -1;
        } else if (m == 2 && ++twos == 2) {
            // The second later shoulder ends the stretch before itself and stays light, keeping
            // neighbouring bars apart. Marks 2, 1, 2, 2, 1 resolve columns 0 to 2, and a new
            // stretch can open at column 4.
            resolve(start, i - 1);
            start = -1;
        }
    }
    // In the leading pattern, a single light column between two dark pairs is filled, joining them
    // into one bar.
    for (int32_t i = 2; i + 2 < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (leading[k] != 0 && leading[k - 2] == 0 && leading[k - 1] == 0 && leading[k + 1] == 0 && leading[k + 2] == 0)
            leading[k] = 0;
    }
    // After Widen no run is shorter than 2 and no light run is below the limit, so the later
    // WidenIfFewSingles in Extract leaves these two unchanged.
    return {Widen(leading), Widen(trailing)};
}

std::vector<GrayImage> ColumnProfilePatterns::SplitBands(const GrayImage& picture, int32_t bandHeight) {
    std::vector<GrayImage> bands;
    if (bandHeight <= 0) return bands;
    const size_t w = static_cast<size_t>(picture.Width);
    for (int32_t top = 0; top < picture.Height;) {
        int32_t bottom = top + bandHeight;
        // A remainder too short for a band of its own joins the last one: 100 rows at 30 a band
        // split into 30, 30 and 40.
        if (picture.Height - bottom < bandHeight) bottom = picture.Height;
        GrayImage band(picture.Width, bottom - top, 255);
        std::copy(picture.Pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(top) * w),
                  picture.Pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(bottom) * w), band.Pixels.begin());
        bands.push_back(std::move(band));
        top = bottom;
    }
    return bands;
}

std::vector<ProfilePattern> ColumnProfilePatterns::BandPatterns(const GrayImage& picture, int32_t fewest, int32_t most,
                                                                int32_t rowsPerBand) {
    const float ratio = static_cast<float>(picture.Height) / static_cast<float>(rowsPerBand);
    // `fewest` must be at least 1 and not above `most`, since the count divides the height below.
    // 200 rows at 30 a band round to 7 bands of 28 rows, the last taking 32.
    const int32_t count = std::clamp(static_cast<int32_t>(std::nearbyint(ratio)), fewest, most);
    const int32_t bandHeight = picture.Height / count;
    std::vector<ProfilePattern> out;
    if (bandHeight > 4) {
        // The bands of SplitBands, counted in place.
        for (int32_t top = 0; top < picture.Height;) {
            int32_t bottom = top + bandHeight;
            if (picture.Height - bottom < bandHeight) bottom = picture.Height;
            AddUnique(out, Binarize(DarkFractionOfRows(picture, top, bottom)));
            top = bottom;
        }
    } else {
        out.push_back(Binarize(DarkFraction(picture)));
    }
    return out;
}

std::vector<ProfilePattern> ColumnProfilePatterns::Extract(const GrayImage& picture) {
    // One pass over the rows counts the dark pixels of every column in each
    // band of BandPatterns(picture, 3, 8, 30); their sums give the whole
    // picture's profile.
    const size_t w = static_cast<size_t>(std::max(picture.Width, 0));
    const int32_t height = std::max(picture.Height, 0);
    const int32_t bands = std::clamp(static_cast<int32_t>(std::nearbyint(static_cast<float>(picture.Height) / 30.0f)), 3, 8);
    const int32_t bandHeight = picture.Height / bands;
    std::vector<int32_t> total(w, 0), band(w, 0);
    std::vector<ProfilePattern> bandPatterns;
    auto profileOf = [&](const std::vector<int32_t>& counts, int32_t rows) {
        std::vector<float> profile(w, 0.0f);
        if (rows <= 0) return profile;
        const float h = static_cast<float>(rows);
        for (size_t x = 0; x < w; ++x) profile[x] = static_cast<float>(counts[x]) / h;
        return profile;
    };
    // Pictures under 15 rows give a band height of at most 4 and are counted as one piece. These
    // bounds must follow the same remainder rule as BandPatterns.
    int32_t top = 0, bottom = bandHeight > 4 ? bandHeight : height;
    if (bandHeight > 4 && height - bottom < bandHeight) bottom = height;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = picture.Pixels.data() + static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x) band[x] += row[x] == 0;
        // Only a band's last row goes on to add its counts to the total, emit its pattern and
        // clear the counters for the next band.
        if (y + 1 < bottom) continue;
        for (size_t x = 0; x < w; ++x) total[x] += band[x];
        if (bandHeight > 4) AddUnique(bandPatterns, Binarize(profileOf(band, bottom - top)));
        std::fill(band.begin(), band.end(), 0);
        top = bottom;
        bottom = top + bandHeight;
        if (height - bottom < bandHeight) bottom = height;
    }
    const auto profile = profileOf(total, height);
    const ProfilePattern whole = Binarize(profile);
    if (bandHeight <= 4) bandPatterns.push_back(whole);
    ProfilePattern reversed(whole.rbegin(), whole.rend());
    std::vector<ProfilePattern> collected;
    AddUnique(collected, whole);
    for (auto& p : bandPatterns) AddUnique(collected, std::move(p));
    for (auto& p : PeakPatterns(profile)) AddUnique(collected, std::move(p));
    std::vector<ProfilePattern> result;
    // Uniqueness is checked again because widening can make different patterns equal: dark 3,
    // light 1, dark 5 and dark 3, light 2, dark 5 both end as 3, 3, 5.
    for (const auto& p : collected) AddUnique(result, WidenIfFewSingles(p));
    AddUnique(result, WidenIfFewSingles(reversed));
    return result;
}

}  // namespace zelkar::recognition
