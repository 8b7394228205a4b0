/*
 * Stores small matrices of doubles row after row in one vector and forms their product,
 * determinant, inverse and transpose. Element access does not check its indices, so the operations
 * test the shapes first. Determinant and Inverse eliminate on a copy of their argument, and
 * Inverse asks Determinant first in order to refuse a singular matrix.
 */
#include "recognition/core/dense_matrix.hpp"

#include <cmath>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

DoubleMatrix::DoubleMatrix(int32_t rows, int32_t columns) : rows_(rows), columns_(columns) {
    if (rows < 0) ThrowArgumentOutOfRange("rows", "A matrix side must not be negative.");
    if (columns < 0) ThrowArgumentOutOfRange("columns", "A matrix side must not be negative.");
    values_.assign(static_cast<size_t>(CheckedSize(rows, columns, 2147483647u)), 0.0);
}

DoubleMatrix::DoubleMatrix(std::initializer_list<std::initializer_list<double>> rows) {
    rows_ = static_cast<int32_t>(rows.size());
    // The first row sets the width the others must match; an empty list gives a 0 by 0 matrix.
    columns_ = rows.size() ? static_cast<int32_t>(rows.begin()->size()) : 0;
    values_.reserve(static_cast<size_t>(rows_) * static_cast<size_t>(columns_));
    for (const auto& row : rows) {
        if (static_cast<int32_t>(row.size()) != columns_) ThrowArgument("rows", "Matrix rows differ in length.");
        values_.insert(values_.end(), row.begin(), row.end());
    }
}

DoubleMatrix DoubleMatrix::Identity(int32_t n) {
    DoubleMatrix m(n, n);
    for (int32_t i = 0; i < n; ++i) m(i, i) = 1.0;
    return m;
}

std::pair<int32_t, int32_t> DenseMatrix::LastIndices(const DoubleMatrix& m) {
    return {m.Rows() - 1, m.Columns() - 1};
}

DoubleMatrix DenseMatrix::Multiply(const DoubleMatrix& a, const DoubleMatrix& b) {
    if (a.Columns() != b.Rows()) ThrowArgumentOutOfRange("b", "The matrices cannot be multiplied.");
    DoubleMatrix r(a.Rows(), b.Columns());
    for (int32_t i = 0; i < a.Rows(); ++i) {
        for (int32_t j = 0; j < b.Columns(); ++j) {
            double sum = 0;
            for (int32_t k = 0; k < a.Columns(); ++k) sum += a(i, k) * b(k, j);
            r(i, j) = sum;
        }
    }
    return r;
}

double DenseMatrix::Determinant(const DoubleMatrix& source) {
    if (source.Rows() != source.Columns()) ThrowArgument("m", "The matrix is not square.");
    DoubleMatrix m = source;
    const int32_t n = m.Rows();
    double det = 1.0;
    for (int32_t i = 0; i < n; ++i) {
        // A zero pivot is replaced by a column further right, and each swap flips the sign. For
        // {{0, 2}, {3, 4}} the swap gives pivots 2 and 3, hence -6.
        if (m(i, i) == 0) {
            int32_t j = i + 1;
            while (j < n && m(i, j) == 0) ++j;
            // The rest of the row is all 0, so the determinant is too.
            if (j == n) return 0.0;
            // Rows above i are finished and not read again, so the swap leaves them out.
            for (int32_t r = i; r < n; ++r) std::swap(m(r, i), m(r, j));
            det = -det;
        }
        const double d = m(i, i);
        for (int32_t j = i + 1; j < n; ++j) {
            for (int32_t k = i + 1; k < n; ++k) m(j, k) -= m(i, k) / d * m(j, i);
        }
        det *= d;
    }
    return det;
}

// Column operations turn the copy into the identity; the same operations applied to an identity
// build the inverse.
DoubleMatrix DenseMatrix::Inverse(const DoubleMatrix& m) {
    if (m.Rows() != m.Columns()) ThrowArgument("m", "Only a square matrix has an inverse.");
    if (Determinant(m) == 0) ThrowArgument("m", "The matrix is singular.");
    const int32_t n = m.Rows();
    DoubleMatrix a = m;
    DoubleMatrix r = DoubleMatrix::Identity(n);
    for (int32_t i = 0; i < n; ++i) {
        // A pivot near 0 is mended by adding a later column, not by swapping: in {{0, 1}, {1, 0}}
        // the first pivot becomes 1. Both matrices must get the same step.
        if (std::fabs(a(i, i)) < 1e-10) {
            for (int32_t j = i + 1; j < n; ++j) {
                if (std::fabs(a(i, j)) > 1e-10) {
                    for (int32_t row = 0; row < n; ++row) {
                        a(row, i) += a(row, j);
                        r(row, i) += r(row, j);
                    }
                    break;
                }
            }
        }
        // Taken before the loop, which overwrites the pivot itself.
        const double scale = 1.0 / a(i, i);
        for (int32_t row = 0; row < n; ++row) {
            a(row, i) *= scale;
            r(row, i) *= scale;
        }
        for (int32_t j = 0; j < n; ++j) {
            if (j == i) continue;
            // Kept in a local because the loop changes a(i, j) when it reaches row i.
            const double f = a(i, j);
            for (int32_t row = 0; row < n; ++row) {
                a(row, j) -= f * a(row, i);
                r(row, j) -= f * r(row, i);
            }
        }
    }
    return r;
}

DoubleMatrix DenseMatrix::Transpose(const DoubleMatrix& m) {
    DoubleMatrix t(m.Columns(), m.Rows());
    for (int32_t i = 0; i < m.Rows(); ++i) {
        for (int32_t j = 0; j < m.Columns(); ++j) t(j, i) = m(i, j);
    }
    return t;
}

}  // namespace zelkar::recognition
