#pragma once
// The picture the PDF417 row scan reads: a picture as it is, or turned by
// half a turn (its pixels in reverse order). A half-turned row is read as
// the source row the other way (its runs reversed); the turned pixels are
// made only when candidates are read on them, which most pictures without
// a turned symbol never ask for.

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

class Pdf417TurnedPicture {
public:
    // `source` must outlive this and stay unchanged while it lives. A pixel
    // array of another length than the size asks for is turned at once.
    // `threshold`: the whole picture's threshold when known (0: not yet),
    // the same for both turns.
    Pdf417TurnedPicture(GrayImage& source, bool halfTurn, uint8_t threshold = 0);

    const GrayImage& Source() const { return source_; }
    bool HalfTurn() const { return halfTurn_; }
    int32_t Width() const { return source_.Width; }
    int32_t Height() const { return source_.Height; }
    // Whether the half-turned rows are still read from the source pixels.
    bool Lazy() const { return halfTurn_ && !turned_; }

    // Pdf417RowRuns::Runs of row y of the picture.
    void Runs(int32_t y, int32_t threshold, std::vector<int32_t>& runs);
    // Whether row y, inside the pixel array, has so few changes between
    // neighbouring pixels that no threshold cuts it into more than `runs`
    // runs (n changes make at most n + 1); false for a row outside it.
    bool AtMostRuns(int32_t y, size_t runs) const;
    // The picture, made on first use (the source itself without a turn).
    GrayImage& Picture();
    // The whole picture's threshold when known, else 0.
    uint8_t KnownThreshold() const {
        return turned_ ? turned_->CachedThreshold : halfTurn_ ? threshold_ : source_.CachedThreshold;
    }

private:
    GrayImage& source_;
    bool halfTurn_;
    uint8_t threshold_;
    std::optional<GrayImage> turned_;
};

}  // namespace zelkar::recognition
