// The validator's column-by-column count of a rectangle's aligned pixels
// against its pixels tested one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "recognition/datamatrix/rectangle_validator.hpp"

namespace zelkar::recognition {
namespace {

SegmentRectangle Through(double x1, double y1, double x2, double y2, double width, double angle, double probability) {
    SegmentRectangle r;
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    r.Width = width;
    const double length = std::hypot(x2 - x1, y2 - y1);
    r.DirX = length > 0 ? (x2 - x1) / length : 1;
    r.DirY = length > 0 ? (y2 - y1) / length : 0;
    r.Angle = angle;
    r.Probability = probability;
    r.Tolerance = probability * LsdAngles::kPi;
    return r;
}

// The NFA of the rectangle's pixels (as RectanglePixels lists them) inside
// rows and columns 1 .. side - 1, each tested alone.
float PlainNfa(const RectangleValidator& validator, const SegmentRectangle& r, const FloatGrid& angles) {
    int32_t n = 0, k = 0;
    for (const auto& [x, y] : RectangleValidator::RectanglePixels(r)) {
        if (x < 1 || y < 1 || x >= angles.Width || y >= angles.Height) continue;
        ++n;
        const float a = angles.At(x, y);
        if (a > -1024.0f && LsdAngles::AbsDifference(a, r.Angle) <= r.Tolerance) ++k;
    }
    return validator.Nfa(n, k, r.Probability);
}

TEST(RectangleValidator, ColumnCountsMatchThePixelWalk) {
    // Angles clustered round the rectangles' angles, with no-angle marks;
    // rectangles at every slant, upright and level sides, partly or wholly
    // off the grid, thin and wide, and far ones counted the plain way.
    constexpr double kPi = LsdAngles::kPi;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    const int32_t w = 40, h = 30;
    FloatGrid angles(w, h);
    const double centre = 0.6;
    for (float& a : angles.Cells) {
        const double u = unit(random);
        a = u < 0.2   ? -1024.0f
            : u < 0.7 ? static_cast<float>(centre + 0.8 * (unit(random) - 0.5))
                      : static_cast<float>(kPi * (2 * unit(random) - 1));
    }
    std::vector<SegmentRectangle> cases = {
        Through(5, 5, 30, 5, 3, centre, 0.125),     // level
        Through(10, 2, 10, 25, 2, centre, 0.125),   // upright
        Through(-10, -5, 15, 12, 4, centre, 0.125), // off the top left corner
        Through(30, 20, 60, 40, 5, centre, 0.125),  // off the bottom right corner
        Through(50, 5, 70, 9, 2, centre, 0.125),    // wholly off the grid
        Through(8, 8, 8, 8, 1, centre, 0.125),      // a point
        Through(3e9, 4, 3e9 + 20, 9, 2, centre, 0.125),  // beyond 32-bit coordinates
    };
    for (int i = 0; i < 200; ++i) {
        const double x1 = -5 + 50 * unit(random), y1 = -5 + 40 * unit(random);
        const double x2 = -5 + 50 * unit(random), y2 = -5 + 40 * unit(random);
        const double angle = i % 3 == 0 ? centre + 2 * kPi : centre + 0.3 * (unit(random) - 0.5);
        cases.push_back(Through(x1, y1, x2, y2, 1 + 6 * unit(random), angle, 0.125 / (1 << (i % 4))));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const RectangleValidator validator(cases[i], 6.0);
        ASSERT_EQ(validator.RectangleNfa(cases[i], angles), PlainNfa(validator, cases[i], angles)) << i;
    }
}

// Improve as five plain steps, each rectangle's NFA counted alone.
float PlainImprove(const RectangleValidator& validator, const FloatGrid& angles, SegmentRectangle& best) {
    const auto meaningful = [](float v) { return static_cast<double>(v) > 4.9406564584124654e-324; };
    float value = validator.RectangleNfa(best, angles);
    const auto finer = [&] {
        SegmentRectangle r = best, chosen = best;
        for (int i = 0; i < 5; ++i) {
            r.Probability /= 2;
            r.Tolerance = r.Probability * LsdAngles::kPi;
            const float v = validator.RectangleNfa(r, angles);
            if (v > value) {
                value = v;
                chosen = r;
            }
        }
        best = chosen;
    };
    const auto narrower = [&](double sign, bool shift) {
        SegmentRectangle r = best;
        for (int i = 0; i < 5; ++i) {
            if (r.Width - 0.5 < 0.5) continue;
            if (shift) {
                r.X1 += -sign * r.DirY * 0.25;
                r.Y1 += sign * r.DirX * 0.25;
                r.X2 += -sign * r.DirY * 0.25;
                r.Y2 += sign * r.DirX * 0.25;
            }
            r.Width -= 0.5;
            const float v = validator.RectangleNfa(r, angles);
            if (v > value) {
                value = v;
                best = r;
            }
        }
    };
    if (meaningful(value)) return value;
    finer();
    if (meaningful(value)) return value;
    narrower(1, false);
    if (meaningful(value)) return value;
    narrower(1, true);
    if (meaningful(value)) return value;
    narrower(-1, true);
    if (meaningful(value)) return value;
    finer();
    return value;
}

TEST(RectangleValidator, ImproveMatchesItsStepsCountedAlone) {
    // Sparse alignments, so that most rectangles go through every step:
    // the five precisions counted at once, and the last ones left out when
    // nothing changed, give the value and rectangle of the plain steps.
    constexpr double kPi = LsdAngles::kPi;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    FloatGrid angles(48, 36);
    for (float& a : angles.Cells) {
        const double u = unit(random);
        a = u < 0.3 ? -1024.0f : u < 0.55 ? static_cast<float>(0.2 + 0.3 * (unit(random) - 0.5)) : static_cast<float>(kPi * (2 * unit(random) - 1));
    }
    int improved = 0;
    for (int i = 0; i < 150; ++i) {
        const double x1 = 2 + 40 * unit(random), y1 = 2 + 30 * unit(random);
        const double length = 4 + 20 * unit(random);
        const SegmentRectangle r = Through(x1, y1, x1 + length * std::cos(0.2), y1 + length * std::sin(0.2),
                                           1 + 5 * unit(random), 0.2 + 0.1 * (unit(random) - 0.5), 0.125);
        RectangleValidator validator(r, 3.0 + 6 * unit(random));
        SegmentRectangle plain = r;
        const float expected = PlainImprove(validator, angles, plain);
        ASSERT_EQ(validator.Improve(angles), expected) << i;
        const SegmentRectangle& got = validator.Rectangle();
        ASSERT_EQ(got.X1, plain.X1) << i;
        ASSERT_EQ(got.Y2, plain.Y2) << i;
        ASSERT_EQ(got.Width, plain.Width) << i;
        ASSERT_EQ(got.Probability, plain.Probability) << i;
        improved += got.Width != r.Width || got.Probability != r.Probability || got.X1 != r.X1 ? 1 : 0;
    }
    EXPECT_GT(improved, 10);
}

TEST(RectangleValidator, ImproveAtTheBordersMatchesItsStepsCountedAlone) {
    // The steps count the first rectangle's kept distances where their
    // columns lie within its own, and the grid elsewhere: rectangles that
    // run off the grid, upright and level ones, and angles about pi (their
    // differences wrap) still give the plain steps' value and rectangle.
    constexpr double kPi = LsdAngles::kPi;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    FloatGrid angles(30, 24);
    for (float& a : angles.Cells) {
        const double u = unit(random);
        a = u < 0.25 ? -1024.0f : u < 0.6 ? static_cast<float>(kPi - 0.2 * unit(random)) : static_cast<float>(kPi * (2 * unit(random) - 1));
    }
    int improved = 0;
    for (int i = 0; i < 200; ++i) {
        const double slant = i % 4 == 0 ? 0 : i % 4 == 1 ? kPi / 2 : kPi * (2 * unit(random) - 1);
        const double x1 = -6 + 42 * unit(random), y1 = -6 + 36 * unit(random);
        const double length = 3 + 25 * unit(random);
        const double angle = i % 3 == 0 ? -kPi + 0.05 * unit(random) : kPi - 0.1 * unit(random);
        const SegmentRectangle r = Through(x1, y1, x1 + length * std::cos(slant), y1 + length * std::sin(slant),
                                           1 + 6 * unit(random), angle, 0.125 / (1 << (i % 3)));
        RectangleValidator validator(r, 2.0 + 8 * unit(random));
        SegmentRectangle plain = r;
        const float expected = PlainImprove(validator, angles, plain);
        ASSERT_EQ(validator.Improve(angles), expected) << i;
        const SegmentRectangle& got = validator.Rectangle();
        ASSERT_EQ(got.X1, plain.X1) << i;
        ASSERT_EQ(got.Y1, plain.Y1) << i;
        ASSERT_EQ(got.Width, plain.Width) << i;
        ASSERT_EQ(got.Probability, plain.Probability) << i;
        improved += got.Width != r.Width || got.Probability != r.Probability || got.X1 != r.X1 ? 1 : 0;
    }
    EXPECT_GT(improved, 10);
}

TEST(RectangleValidator, ImproveToMeaningfulKeepsWhatImproveFinds) {
    // Fields of few to many aligned pixels (about 0.2, and about pi where
    // differences wrap) and rectangles at every slant, partly off the grid,
    // with numbers of tests round the values they reach: the steps left out
    // by the bound never hold a meaningful value, and a meaningful one comes
    // with Improve's rectangle.
    constexpr double kPi = LsdAngles::kPi;
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    int firstMeaningful = 0, stepsMeaningful = 0, none = 0;
    for (int field = 0; field < 6; ++field) {
        const double centre = field % 2 == 0 ? 0.2 : kPi - 0.05;
        const double share = 0.1 + 0.15 * field;
        FloatGrid angles(40, 32);
        for (float& a : angles.Cells) {
            const double u = unit(random);
            a = u < 0.2             ? -1024.0f
                : u < 0.2 + share * 0.8 ? static_cast<float>(centre + 0.25 * (unit(random) - 0.5))
                                    : static_cast<float>(kPi * (2 * unit(random) - 1));
        }
        for (int i = 0; i < 150; ++i) {
            const double slant = i % 5 == 0 ? 0 : i % 5 == 1 ? kPi / 2 : kPi * (2 * unit(random) - 1);
            const double x1 = -4 + 44 * unit(random), y1 = -4 + 36 * unit(random);
            const double length = 3 + 30 * unit(random);
            const SegmentRectangle r = Through(x1, y1, x1 + length * std::cos(slant), y1 + length * std::sin(slant),
                                               1 + 6 * unit(random), centre + 0.1 * (unit(random) - 0.5),
                                               0.125 / (1 << (i % 3)));
            const double logNT = 1.0 + 14 * unit(random);
            RectangleValidator full(r, logNT), bounded(r, logNT);
            const bool first = RectangleValidator(r, logNT).RectangleNfa(r, angles) > 0;
            const float value = full.Improve(angles);
            const bool meaningful = static_cast<double>(value) > 4.9406564584124654e-324;
            ASSERT_EQ(bounded.ImproveToMeaningful(angles), meaningful) << field << " " << i;
            if (meaningful) {
                ASSERT_EQ(bounded.Rectangle().X1, full.Rectangle().X1) << field << " " << i;
                ASSERT_EQ(bounded.Rectangle().Y1, full.Rectangle().Y1) << field << " " << i;
                ASSERT_EQ(bounded.Rectangle().Width, full.Rectangle().Width) << field << " " << i;
                ASSERT_EQ(bounded.Rectangle().Probability, full.Rectangle().Probability) << field << " " << i;
            }
            firstMeaningful += first ? 1 : 0;
            stepsMeaningful += meaningful && !first ? 1 : 0;
            none += meaningful ? 0 : 1;
        }
    }
    EXPECT_GT(firstMeaningful, 50);
    EXPECT_GT(stepsMeaningful, 20);
    EXPECT_GT(none, 50);
}

}  // namespace
}  // namespace zelkar::recognition
