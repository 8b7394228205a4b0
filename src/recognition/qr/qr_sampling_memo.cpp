/*
 * Reuses sampled images within a thread through a memo that a `Scope` installs in `current` and
 * removes again. `Get` looks the key up with `Same`, and on a miss runs the callback and keeps a
 * copy of its result. Scopes may nest, each starting empty and having to end in reverse order on
 * its own thread.
 */
#include "recognition/qr/qr_sampling_memo.hpp"

#include <cstring>

namespace zelkar::recognition {

namespace {

// Enough for the samplings of one triple (its format regions included).
constexpr size_t kKept = 12;

thread_local QrSamplingMemo* current = nullptr;

// Compares bit patterns, so 0.0 and -0.0 differ while identical NaNs match.
bool SameBits(const QuadrilateralF& a, const QuadrilateralF& b) {
    const float av[8] = {a.First.X, a.First.Y, a.Second.X, a.Second.Y, a.Third.X, a.Third.Y, a.Fourth.X, a.Fourth.Y};
    const float bv[8] = {b.First.X, b.First.Y, b.Second.X, b.Second.Y, b.Third.X, b.Third.Y, b.Fourth.X, b.Fourth.Y};
    return std::memcmp(av, bv, sizeof av) == 0;
}

}  // namespace

QrSamplingMemo::Scope::Scope() : memo_(new QrSamplingMemo), previous_(current) { current = memo_; }

QrSamplingMemo::Scope::~Scope() {
    current = previous_;
    delete memo_;
}

// The pixel pointer and size were recorded when the entry was stored, so an image object since
// given another buffer no longer matches.
bool QrSamplingMemo::Same(const Entry& e, const QrSamplingKey& key) {
    const GrayImage& image = *key.Image;
    return e.Key.Kind == key.Kind && e.Key.Image == key.Image && e.Pixels == image.Pixels.data() &&
           e.Width == image.Width && e.Height == image.Height && e.Key.Columns == key.Columns && e.Key.Rows == key.Rows &&
           e.Key.Scale == key.Scale && e.Key.Bilinear == key.Bilinear && SameBits(e.Key.Quad, key.Quad);
}

GrayImage QrSamplingMemo::Get(const QrSamplingKey& key, const std::function<GrayImage()>& compute) {
    QrSamplingMemo* memo = current;
    if (!memo) return compute();
    for (const Entry& e : memo->entries_)
        if (Same(e, key)) return e.Value;
    GrayImage value = compute();
    Entry entry{key, key.Image->Pixels.data(), key.Image->Width, key.Image->Height, value};
    if (memo->entries_.size() < kKept) {
        memo->entries_.push_back(std::move(entry));
    } else {
        // Overwrites in ring order: the 13th sampling replaces slot 0, the 14th slot 1.
        memo->entries_[memo->next_] = std::move(entry);
        memo->next_ = (memo->next_ + 1) % kKept;
    }
    return value;
}

}  // namespace zelkar::recognition
