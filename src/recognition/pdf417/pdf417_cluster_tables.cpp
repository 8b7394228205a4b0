/*
 * Turns the module patterns of the three PDF417 clusters into hash dictionaries and width
 * profiles, and answers exact and nearest-pattern queries from them. The tables are built once, on
 * first use: each bit pattern becomes eight widths, the widths become a decimal key, and the key
 * goes into its cluster's dictionary with the codeword. Exact queries probe the dictionaries,
 * while the nearest-pattern search scans the profiles and returns a key, not a codeword.
 */
#include "recognition/pdf417/pdf417_cluster_tables.hpp"

#include <array>

#include "symbology/pdf417_tables.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr int32_t kCodewords = 929;

// The eight element widths of a 17-module pattern, most significant module first.
std::array<int32_t, 8> WidthsOfModules(uint32_t bits) {
    // Counting starts on a bar, so the leading ones make the first width: 11101010111000000 gives
    // 3,1,1,1,1,1,3,6, which sum to 17.
    std::array<int32_t, 8> widths{};
    size_t element = 0;
    uint32_t current = 1;
    for (int32_t b = 16; b >= 0; --b) {
        const uint32_t m = (bits >> b) & 1u;
        if (m != current) {
            current = m;
            if (++element >= widths.size()) break;
        }
        ++widths[element];
    }
    return widths;
}

struct Tables {
    std::array<Pdf417PatternDictionary, 3> maps;
    // Per cluster, per codeword: the eight widths divided by 17.
    std::array<std::vector<std::array<double, 8>>, 3> proportions;
    // Parallel to proportions: index v in both is codeword v of the cluster.
    std::array<std::vector<int32_t>, 3> keys;

    Tables() {
        const auto& clusters = Pdf417Tables::Clusters();
        for (size_t c = 0; c < 3; ++c) {
            proportions[c].reserve(kCodewords);
            keys[c].reserve(kCodewords);
            for (int32_t v = 0; v < kCodewords; ++v) {
                const auto widths = WidthsOfModules(clusters[c][static_cast<size_t>(v)]);
                const int32_t key = Pdf417WidthKey::FromWidths(widths);
                maps[c].Add(key, v);
                keys[c].push_back(key);
                std::array<double, 8> q{};
                for (size_t j = 0; j < 8; ++j) q[j] = static_cast<double>(widths[j]) / 17.0;
                proportions[c].push_back(q);
            }
        }
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

}  // namespace

void Pdf417PatternDictionary::Place(int32_t key, int32_t value) {
    // The key must be absent and a slot free, or probing would store a duplicate or never end; Add
    // ensures both.
    size_t at = SlotOf(key);
    while (slots_[at].Used) at = (at + 1) & mask_;
    slots_[at] = Slot{key, value, true};
}

void Pdf417PatternDictionary::Add(int32_t key, int32_t value) {
    if (Lookup(key)) throw InvalidOperationException("The width key is already in the dictionary.");
    keys_.push_back(key);
    values_.push_back(value);
    // The new key is already counted here. The first key finds no slots and builds 16; the ninth
    // makes 18 > 16 and rebuilds with 64, the first power of two to reach 4 * 9 = 36.
    if (2 * keys_.size() <= slots_.size()) {
        Place(key, value);
        return;
    }
    // More room, every entry placed again.
    size_t size = 16;
    while (size < 4 * keys_.size()) size *= 2;
    int32_t bits = 0;
    while ((size_t{1} << bits) < size) ++bits;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 32 - bits;
    for (size_t k = 0; k < keys_.size(); ++k) Place(keys_[k], values_[k]);
}

int32_t Pdf417WidthKey::FromWidths(std::span<const int32_t> widths) {
    int32_t key = 0;
    // A width above 9 carries into the digit before it: 1,12 gives 22, just as 2,2 does.
    for (int32_t w : widths) key = WrappingAdd(WrappingMul(key, 10), w);
    return key;
}

const Pdf417PatternDictionary& Pdf417ClusterTables::ClusterMap(int32_t index) {
    if (index < 0 || index > 2) throw IndexOutOfRangeException();
    return GetTables().maps[static_cast<size_t>(index)];
}

int32_t Pdf417ClusterTables::FindCodeword(int32_t key, int32_t cluster) {
    if (cluster != 0 && cluster != 3 && cluster != 6) return -1;
    return GetTables().maps[static_cast<size_t>(cluster / 3)].Find(key);
}

int32_t Pdf417ClusterTables::FindAnyCluster(int32_t key) {
    for (const auto& map : GetTables().maps) {
        const int32_t v = map.Find(key);
        if (v >= 0) return v;
    }
    return -1;
}

int32_t Pdf417ClusterTables::ClosestPattern(std::span<const int32_t> runs) {
    if (runs.size() < 8) throw IndexOutOfRangeException();
    int64_t total = 0;
    for (int32_t r : runs) total += r;
    if (total == 0) return 0;  // every proportion undefined: no key is taken
    std::array<double, 8> q{};
    // Dividing by the total removes the scale: runs of 6,2,2,2,2,2,6,12 sum to 34 and match
    // 31111136 with distance 0.
    for (size_t j = 0; j < 8; ++j) q[j] = static_cast<double>(runs[j]) / static_cast<double>(total);

    const Tables& t = GetTables();
    double best = 3.4028234663852886e38;
    int32_t result = 0;
    for (size_t c = 0; c < 3; ++c) {
        const auto& props = t.proportions[c];
        for (size_t v = 0; v < props.size(); ++v) {
            double distance = 0;
            bool abandoned = false;
            for (size_t j = 0; j < 8; ++j) {
                const double d = q[j] - props[v][j];
                distance += d * d;
                // Squares only add up, so a sum past the best cannot recover. An equal sum does
                // not replace it either, so the earlier pattern wins a tie.
                if (distance > best) {
                    abandoned = true;
                    break;
                }
            }
            if (!abandoned && distance < best) {
                best = distance;
                result = t.keys[c][v];
            }
        }
    }
    return result;
}

}  // namespace zelkar::recognition
