// PDF417 symbol characters as width keys and the pattern matcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "recognition/pdf417/pdf417_cluster_tables.hpp"
#include "recognition/pdf417/pdf417_pattern_matcher.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

constexpr Pdf417PatternDescriptor kStart{8, 17, 9393, 9393, 9393, 9394};
constexpr Pdf417PatternDescriptor kCodeword{8, 17, 0, 929, 9393, 9394};
constexpr Pdf417PatternDescriptor kShortStop{7, 17, 0, 929, 9393, 9394};

std::array<int32_t, 8> Digits(int32_t key) {
    std::array<int32_t, 8> d{};
    for (int i = 7; i >= 0; --i, key /= 10) d[static_cast<size_t>(i)] = key % 10;
    return d;
}

Pdf417PatternDictionary StartDictionary() {
    Pdf417PatternDictionary d;
    d.Add(81111113, kPdf417StartValue);
    return d;
}

TEST(Pdf417ClusterTables, HoldTheStandardsSymbolCharacters) {
    std::set<int32_t> all;
    for (int32_t index = 0; index < 3; ++index) {
        const auto& map = Pdf417ClusterTables::ClusterMap(index);
        ASSERT_EQ(map.Count(), 929);
        for (int32_t v = 0; v < 929; ++v) {
            const int32_t key = map.Keys()[static_cast<size_t>(v)];
            EXPECT_EQ(map.Find(key), v);
            const auto w = Digits(key);
            int sum = 0;
            for (int x : w) {
                EXPECT_GE(x, 1);
                EXPECT_LE(x, 6);
                sum += x;
            }
            EXPECT_EQ(sum, 17);
            EXPECT_EQ((w[0] - w[2] + w[4] - w[6] + 9) % 9, 3 * index) << key;
            all.insert(key);
        }
    }
    EXPECT_EQ(all.size(), 2787u);
    EXPECT_EQ(Pdf417ClusterTables::ClusterMap(0).Keys().front(), 31111136);
    EXPECT_THROW(Pdf417ClusterTables::ClusterMap(3), IndexOutOfRangeException);
}

TEST(Pdf417ClusterTables, LookUpByClusterAndAcrossClusters) {
    EXPECT_EQ(Pdf417ClusterTables::FindCodeword(31111136, 0), 0);
    EXPECT_EQ(Pdf417ClusterTables::FindCodeword(31111136, 3), -1);
    EXPECT_EQ(Pdf417ClusterTables::FindCodeword(31111136, 1), -1);
    const int32_t key6 = Pdf417ClusterTables::ClusterMap(2).Keys()[500];
    EXPECT_EQ(Pdf417ClusterTables::FindAnyCluster(key6), 500);
    EXPECT_EQ(Pdf417ClusterTables::FindAnyCluster(71111111), -1);
}

TEST(Pdf417ClusterTables, ClosestPatternTakesProportions) {
    // An exact multiple of a pattern is that pattern.
    const int32_t key = Pdf417ClusterTables::ClusterMap(1).Keys()[77];
    std::vector<int32_t> runs;
    for (int32_t w : Digits(key)) runs.push_back(5 * w);
    EXPECT_EQ(Pdf417ClusterTables::ClosestPattern(runs), key);
    // One element slightly off still finds the same pattern.
    runs[0] += 1;
    EXPECT_EQ(Pdf417ClusterTables::ClosestPattern(runs), key);
    // Nothing measured: no key.
    EXPECT_EQ(Pdf417ClusterTables::ClosestPattern(std::vector<int32_t>(8, 0)), 0);
    EXPECT_THROW(Pdf417ClusterTables::ClosestPattern(std::vector<int32_t>(7, 1)), IndexOutOfRangeException);
}

TEST(Pdf417PatternMatcher, FindsEverySymbolCharacterAtThreePixelsPerModule) {
    for (int32_t index = 0; index < 3; ++index) {
        const auto& map = Pdf417ClusterTables::ClusterMap(index);
        for (int32_t v = 0; v < 929; ++v) {
            std::vector<int32_t> runs;
            for (int32_t w : Digits(map.Keys()[static_cast<size_t>(v)])) runs.push_back(3 * w);
            ASSERT_EQ(Pdf417PatternMatcher::Create(runs, map, 0, kCodeword).Match(Pdf417MatchKind::Entry), v);
        }
    }
}

TEST(Pdf417PatternMatcher, ProportionTestsAndRounding) {
    const auto start = StartDictionary();
    struct Case {
        std::vector<int32_t> runs;
        Pdf417MatchKind kind;
        Pdf417PatternDescriptor descriptor;
        int32_t expected;
    };
    const Case cases[] = {
        // The first bar below half the total: found by rounding, not by proportion.
        {{16, 2, 2, 2, 2, 2, 2, 6}, Pdf417MatchKind::Start, kStart, 9393},
        {{18, 2, 2, 2, 2, 2, 2, 6}, Pdf417MatchKind::Start, kStart, 9393},
        // Proportion test fails and the rounded widths are no start pattern.
        {{4, 4, 4, 4, 4, 4, 4, 6}, Pdf417MatchKind::Start, kStart, -1},
        {{14, 2, 2, 6, 2, 2, 2}, Pdf417MatchKind::Stop, kShortStop, 9394},
        {{8, 2, 2, 6, 2, 2, 8}, Pdf417MatchKind::Stop, kShortStop, -1},
        {{16, 2, 0, 2, 2, 2, 2, 6}, Pdf417MatchKind::Start, kStart, -1},
        {{16, 2, 2, 2, 2, 2, 2}, Pdf417MatchKind::Start, kStart, -1},
    };
    for (const auto& c : cases) {
        const auto& dict = c.descriptor.ElementCount == 8 ? start : Pdf417ClusterTables::ClusterMap(0);
        EXPECT_EQ(Pdf417PatternMatcher::Create(c.runs, dict, 0, c.descriptor).Match(c.kind), c.expected)
            << c.runs[0] << " " << c.runs.size();
    }
    // A start index beyond the runs, and a start index that leaves too few.
    const std::vector<int32_t> runs = {16, 2, 2, 2, 2, 2, 2, 6};
    EXPECT_EQ(Pdf417PatternMatcher::Create(runs, start, 1, kStart).Match(Pdf417MatchKind::Start), -1);
    EXPECT_EQ(Pdf417PatternMatcher::Create(runs, start, 9, kStart).Match(Pdf417MatchKind::Start), -1);
}

TEST(Pdf417PatternMatcher, BlurredWidthsStillVoteForTheCodeword) {
    // Codeword 0 of cluster 0 at about 4 px a module with every run off by one pixel.
    const std::vector<int32_t> runs = {13, 3, 5, 3, 5, 3, 11, 25};
    EXPECT_EQ(Pdf417PatternMatcher::Create(runs, Pdf417ClusterTables::ClusterMap(0), 0, kCodeword)
                  .Match(Pdf417MatchKind::Entry),
              0);
}

TEST(Pdf417PatternMatcher, QuickRejectionsKeepTheMatchersAnswers) {
    // The start and stop searches pass over runs whose first bar cannot give
    // the pattern; on random and near-pattern runs they answer as the matcher.
    Pdf417PatternDictionary stop;
    stop.Add(711311121, kPdf417StopValue);
    std::mt19937 random(417);
    const std::array<int32_t, 17> shape = {8, 1, 1, 1, 1, 1, 1, 3, 7, 1, 1, 3, 1, 1, 1, 2, 1};
    for (int trial = 0; trial < 20000; ++trial) {
        std::vector<int32_t> runs(20);
        const bool nearPattern = trial % 2 == 0;
        const int32_t scale = 1 + static_cast<int32_t>(random() % 6);
        for (size_t k = 0; k < runs.size(); ++k) {
            const int32_t base = nearPattern && k >= 2 && k - 2 < shape.size() ? shape[k - 2] * scale : 1 + static_cast<int32_t>(random() % 12);
            runs[k] = std::max(1, base + static_cast<int32_t>(random() % 5) - 2);
        }
        const bool start = Pdf417PatternMatcher::Create(runs, StartDictionary(), 2, kStart).Match(Pdf417MatchKind::Start) ==
                           kPdf417StartValue;
        EXPECT_EQ(Pdf417SymbolReader::StartPatternModuleWidth(runs, 2) > 0, start && runs[2] / 2 < runs[1]) << trial;
        int32_t expected = -1;
        for (size_t a = 10; a < runs.size() && expected < 0; ++a) {
            if (Pdf417PatternMatcher::Create(runs, stop, static_cast<int32_t>(a), {9, 18, 9394, 9394, 9393, 9394})
                    .Match(Pdf417MatchKind::Stop) != kPdf417StopValue)
                continue;
            if (a + 8 >= runs.size() - 2 || runs[a] < runs[a + 9]) expected = static_cast<int32_t>(a + 8);
        }
        EXPECT_EQ(Pdf417SymbolReader::StopPatternEnd(runs, 2), expected) << trial;
    }
}

TEST(Pdf417PatternMatcher, StartSearchAnswersAsTheMatcherAtTheRoundingLimits) {
    // Start patterns at one to nine pixels a module with every run off by up
    // to a module: windows the proportions reject and only a rounding (or
    // none) accepts, where the search passes over the matcher on the
    // carries its roundings could take.
    const auto dictionary = StartDictionary();
    const std::array<int32_t, 8> shape = {8, 1, 1, 1, 1, 1, 1, 3};
    std::mt19937 random(1417);
    int32_t accepted = 0, rejected = 0, roundedOnly = 0;
    for (int trial = 0; trial < 40000; ++trial) {
        const int32_t scale = 1 + trial % 9;
        std::vector<int32_t> runs = {3, 40 * scale};
        for (const int32_t w : shape) {
            const int32_t noise = static_cast<int32_t>(random() % static_cast<uint32_t>(2 * scale + 1)) - scale;
            runs.push_back(std::max(1, w * scale + noise));
        }
        runs.push_back(2);
        const bool start = Pdf417PatternMatcher::Create(runs, dictionary, 2, kStart).Match(Pdf417MatchKind::Start) ==
                           kPdf417StartValue;
        EXPECT_EQ(Pdf417SymbolReader::StartPatternModuleWidth(runs, 2) > 0, start) << trial;
        EXPECT_EQ(Pdf417SymbolReader::StartPatternModuleWidth(runs, 2, true) > 0, start) << trial;
        int64_t total = 0;
        for (size_t k = 2; k < 10; ++k) total += runs[k];
        bool proportions = total / 2 <= runs[2] && runs[2] <= (10 * total) / 17;
        for (size_t k = 3; k < 9; ++k) proportions = proportions && runs[k] < runs[9];
        (start ? accepted : rejected) += 1;
        roundedOnly += start && !proportions;
    }
    // Both answers, and acceptances by rounding alone, are common.
    EXPECT_GT(accepted, 4000);
    EXPECT_GT(rejected, 4000);
    EXPECT_GT(roundedOnly, 1000);
}

// The matcher's rule in plain 64-bit division: the widths times the module
// count rounded to modules forward and backward, each also with its element
// of largest |remainder| (the first on ties, the ends excepted) rounded the
// other way; each rounding's key votes for its value, the most votes and
// then the least summed |remainders| win.
int32_t PlainMatch(const std::vector<int32_t>& runs, const Pdf417PatternDictionary& dictionary,
                   const Pdf417PatternDescriptor& d) {
    const int32_t n = d.ElementCount;
    const int64_t m = d.ModuleCount;
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) total += runs[static_cast<size_t>(i)];
    std::vector<int64_t> remainders(static_cast<size_t>(n));
    const auto round = [&](bool forward, int32_t flip) {
        int64_t carry = 0, error = 0;
        std::vector<int64_t> widths(static_cast<size_t>(n));
        for (int32_t step = 0; step < n; ++step) {
            const int32_t i = forward ? step : n - 1 - step;
            const int64_t v = m * runs[static_cast<size_t>(i)] + carry;
            int64_t q = v / total, rem = v - q * total;
            const bool up = q == 0 || (i == flip ? rem <= total / 2 : rem > total / 2);
            if (up) ++q, rem -= total;
            widths[static_cast<size_t>(i)] = q;
            remainders[static_cast<size_t>(i)] = carry = rem;
            error += rem < 0 ? -rem : rem;
        }
        uint32_t k = 0;
        for (int64_t w : widths) k = k * 10u + static_cast<uint32_t>(w);
        return std::pair<int64_t, int32_t>{error, static_cast<int32_t>(k)};
    };
    const auto flipOf = [&](bool forward) {
        int32_t best = forward ? 0 : n - 1;
        for (int32_t step = 1; step < n - 1; ++step) {
            const int32_t i = forward ? step : n - 1 - step;
            if (std::abs(remainders[static_cast<size_t>(i)]) > std::abs(remainders[static_cast<size_t>(best)])) best = i;
        }
        return best;
    };
    std::vector<std::pair<int64_t, int32_t>> outcomes;
    outcomes.push_back(round(true, -1));
    outcomes.push_back(round(true, flipOf(true)));
    outcomes.push_back(round(false, -1));
    outcomes.push_back(round(false, flipOf(false)));
    std::vector<std::array<int64_t, 3>> votes;  // value, votes, error
    for (const auto& [error, key] : outcomes) {
        const int32_t value = dictionary.Find(key);
        if (value < d.Lowest || value > d.Highest) continue;
        auto it = std::find_if(votes.begin(), votes.end(), [&](const auto& v) { return v[0] == value; });
        if (it == votes.end()) {
            votes.push_back({value, 1, error});
        } else {
            ++(*it)[1];
            (*it)[2] += error;
        }
    }
    if (votes.empty()) return -1;
    auto best = votes.begin();
    for (auto it = votes.begin(); it != votes.end(); ++it)
        if ((*it)[1] > (*best)[1] || ((*it)[1] == (*best)[1] && (*it)[2] < (*best)[2])) best = it;
    return static_cast<int32_t>((*best)[0]);
}

TEST(Pdf417PatternMatcher, AnswersAsThePlainRoundingRule) {
    // Every composition of 10 modules into 6 elements and of 18 into 9 (up
    // to 6 modules each) is a key; codewords use the cluster table. Runs
    // near a pattern, at random, with one huge element (carries beyond one
    // total) and at sums near the 32-bit bound.
    std::map<std::pair<int32_t, int32_t>, Pdf417PatternDictionary> dictionaries;
    for (const auto& [n, m] : {std::pair{6, 10}, std::pair{9, 18}}) {
        auto& d = dictionaries[{n, m}];
        int32_t value = 0;
        std::vector<int32_t> w(static_cast<size_t>(n), 1);
        const auto add = [&](auto&& self, int32_t at, int32_t left) -> void {
            if (at == n - 1) {
                if (left < 1 || left > 6) return;
                w[static_cast<size_t>(at)] = left;
                d.Add(Pdf417WidthKey::FromWidths(w), value++);
                return;
            }
            for (int32_t x = 1; x <= 6 && x < left; ++x) {
                w[static_cast<size_t>(at)] = x;
                self(self, at + 1, left - x);
            }
        };
        add(add, 0, m);
    }
    std::mt19937 random(929);
    int32_t matched = 0;
    for (int trial = 0; trial < 60000; ++trial) {
        const int32_t kind = trial % 3;
        const int32_t n = kind == 0 ? 6 : kind == 1 ? 8 : 9, m = kind == 0 ? 10 : kind == 1 ? 17 : 18;
        const Pdf417PatternDictionary& dictionary = kind == 1 ? Pdf417ClusterTables::ClusterMap(0) : dictionaries[{n, m}];
        const Pdf417PatternDescriptor descriptor{n, m, 0, 100000, -1, -1};
        std::vector<int32_t> runs(static_cast<size_t>(n));
        const int32_t shape = static_cast<int32_t>(random() % 4);
        const int32_t scale = 1 + static_cast<int32_t>(random() % 9);
        for (auto& r : runs) {
            r = shape == 0 ? 1 + static_cast<int32_t>(random() % 12)
                           : std::max(1, scale * (1 + static_cast<int32_t>(random() % 4)) + static_cast<int32_t>(random() % 5) - 2);
        }
        if (shape == 2) runs[random() % runs.size()] *= 40;
        if (shape == 3 && trial % 7 == 0) {
            // A sum of about 2^31 / (m + 2) and above: the 32-bit bound and the 64-bit path.
            const int32_t big = static_cast<int32_t>((int64_t{INT32_MAX} / (m + 2)) / n) + static_cast<int32_t>(random() % 4096) - 2048;
            for (auto& r : runs) r = big + static_cast<int32_t>(random() % 1000);
        }
        const int32_t expected = PlainMatch(runs, dictionary, descriptor);
        matched += expected >= 0;
        ASSERT_EQ(Pdf417PatternMatcher::Create(runs, dictionary, 0, descriptor).Match(Pdf417MatchKind::Entry), expected)
            << "trial " << trial;
    }
    EXPECT_GT(matched, 20000);
}

}  // namespace
}  // namespace zelkar::recognition
