// Dense matrices: product, determinant, inverse and transpose.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "recognition/core/dense_matrix.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// The shapes are compared first so that the loop indexes both matrices within their bounds. A
// failed ASSERT leaves only this helper, and the calling test goes on. With a tolerance of 0 the
// elements must be equal.
void ExpectNear(const DoubleMatrix& actual, const DoubleMatrix& expected, double tolerance) {
    ASSERT_EQ(actual.Rows(), expected.Rows());
    ASSERT_EQ(actual.Columns(), expected.Columns());
    for (int32_t i = 0; i < actual.Rows(); ++i) {
        for (int32_t j = 0; j < actual.Columns(); ++j) {
            EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << i << "," << j;
        }
    }
}

// Laplace expansion along the first row.
double Cofactors(const DoubleMatrix& m) {
    // Expects a square matrix with at least one row. The work grows with the factorial of n, 120
    // products for the largest size used here, 5, so it serves only as an independent check on
    // small matrices.
    const int32_t n = m.Rows();
    if (n == 1) return m(0, 0);
    double sum = 0;
    for (int32_t c = 0; c < n; ++c) {
        DoubleMatrix minor(n - 1, n - 1);
        for (int32_t i = 1; i < n; ++i) {
            for (int32_t j = 0, k = 0; j < n; ++j) {
                // k advances only for a kept column, which closes the gap left by c: with n = 3
                // and c = 1, column 0 stays 0 and column 2 becomes 1.
                if (j != c) minor(i - 1, k++) = m(i, j);
            }
        }
        // The sign alternates from plus at column 0, so {{1, 2}, {3, 4}} gives 1 * 4 - 2 * 3 = -2.
        sum += (c % 2 ? -1 : 1) * m(0, c) * Cofactors(minor);
    }
    return sum;
}

TEST(DenseMatrix, ProductTransposeAndShape) {
    const DoubleMatrix a = {{1, 2, 3}, {4, 5, 6}};
    const DoubleMatrix b = {{7, 8}, {9, 10}, {11, 12}};
    // The first element is 1 * 7 + 2 * 9 + 3 * 11 = 58. Small whole numbers are exact in a double,
    // so no tolerance is needed.
    ExpectNear(DenseMatrix::Multiply(a, b), {{58, 64}, {139, 154}}, 0);
    ExpectNear(DenseMatrix::Transpose(a), {{1, 4}, {2, 5}, {3, 6}}, 0);
    EXPECT_EQ(DenseMatrix::LastIndices(a), (std::pair<int32_t, int32_t>{1, 2}));
    EXPECT_THROW(DenseMatrix::Multiply(a, a), ArgumentOutOfRangeException);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_THROW((DoubleMatrix{{1, 2}, {3}}), ArgumentException);
    EXPECT_THROW(DoubleMatrix(-1, 2), ArgumentOutOfRangeException);
    // The arguments are left unchanged.
    EXPECT_EQ(a(1, 2), 6);
    EXPECT_EQ(b(2, 0), 11);
}

TEST(DenseMatrix, Determinants) {
    struct Case {
        DoubleMatrix m;
        double det;
    };
    const std::vector<Case> cases = {
        {{{3}}, 3},
        {{{1, 2}, {3, 4}}, -2},
        {{{0, 1}, {1, 0}}, -1},  // a zero pivot swaps columns
        {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, -1},
        {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, 24},
        {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0},
        {{{0, 0}, {1, 1}}, 0},  // a zero row
    };
    for (const auto& c : cases) EXPECT_NEAR(DenseMatrix::Determinant(c.m), c.det, 1e-9) << c.m.Rows();
    // Stricter than the loop above: a zero row must give exactly 0, with no rounding residue.
    EXPECT_EQ(DenseMatrix::Determinant(DoubleMatrix{{0, 0}, {1, 1}}), 0.0);
    EXPECT_THROW(DenseMatrix::Determinant(DoubleMatrix(2, 3)), ArgumentException);

    std::mt19937 rng(3);
    std::uniform_int_distribution<int> value(-4, 4);
    for (int round = 0; round < 200; ++round) {
        const int32_t n = 1 + round % 5;
        DoubleMatrix m(n, n);
        for (int32_t i = 0; i < n; ++i) {
            // A third of the entries are forced to zero, besides the zeros drawn from -4 to 4, so
            // zero pivots and singular matrices turn up often.
            for (int32_t j = 0; j < n; ++j) m(i, j) = rng() % 3 == 0 ? 0 : value(rng);
        }
        const double expected = Cofactors(m);
        // The tolerance grows with the value: a determinant of 1000 may be off by about 1e-4, one
        // of 0 by 1e-7.
        ASSERT_NEAR(DenseMatrix::Determinant(m), expected, 1e-7 * (1 + std::fabs(expected))) << round;
    }
}

TEST(DenseMatrix, Inverses) {
    ExpectNear(DenseMatrix::Inverse({{0, 1}, {1, 0}}), {{0, 1}, {1, 0}}, 1e-15);
    // The determinant is 4 * 6 - 7 * 2 = 10, hence {{6, -7}, {-2, 4}} divided by 10.
    ExpectNear(DenseMatrix::Inverse({{4, 7}, {2, 6}}), {{0.6, -0.7}, {-0.2, 0.4}}, 1e-12);
    ExpectNear(DenseMatrix::Inverse({{0, 2, 0}, {0, 0, 3}, {4, 0, 0}}), {{0, 0, 0.25}, {0.5, 0, 0}, {0, 1.0 / 3, 0}},
               1e-12);
    EXPECT_THROW(DenseMatrix::Inverse({{1, 2}, {2, 4}}), ArgumentException);
    EXPECT_THROW(DenseMatrix::Inverse({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), ArgumentException);
    EXPECT_THROW(DenseMatrix::Inverse(DoubleMatrix(3, 2)), ArgumentException);

    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(-10, 10);
    for (int round = 0; round < 100; ++round) {
        const int32_t n = 1 + round % 8;
        DoubleMatrix m(n, n);
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < n; ++j) m(i, j) = (rng() % 4 == 0) ? 0 : value(rng);
        }
        // Close to singular, the inverse magnifies rounding errors past the 1e-8 allowed below,
        // and an exactly singular matrix would throw.
        if (std::fabs(DenseMatrix::Determinant(m)) < 1e-3) continue;
        const DoubleMatrix inverse = DenseMatrix::Inverse(m);
        ExpectNear(DenseMatrix::Multiply(m, inverse), DoubleMatrix::Identity(n), 1e-8);
        ExpectNear(DenseMatrix::Multiply(inverse, m), DoubleMatrix::Identity(n), 1e-8);
    }
}

}  // namespace
}  // namespace zelkar::recognition
