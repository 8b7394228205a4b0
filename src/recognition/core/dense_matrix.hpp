#pragma once
// Small dense matrices of doubles (row by column, indexed from 0) and the
// few operations the homography solver needs. Every operation leaves its
// arguments unchanged and returns a new matrix.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zelkar::recognition {

class DoubleMatrix {
public:
    DoubleMatrix() = default;
    // All elements 0; negative sides are an out-of-range failure.
    DoubleMatrix(int32_t rows, int32_t columns);
    // Rows of equal length (a ragged list is an argument failure).
    DoubleMatrix(std::initializer_list<std::initializer_list<double>> rows);
    static DoubleMatrix Identity(int32_t n);

    int32_t Rows() const { return rows_; }
    int32_t Columns() const { return columns_; }
    double& operator()(int32_t row, int32_t column) { return values_[Index(row, column)]; }
    double operator()(int32_t row, int32_t column) const { return values_[Index(row, column)]; }

private:
    size_t Index(int32_t row, int32_t column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    }

    int32_t rows_ = 0;
    int32_t columns_ = 0;
    std::vector<double> values_;
};

struct DenseMatrix {
    // Last row index and last column index.
    static std::pair<int32_t, int32_t> LastIndices(const DoubleMatrix& m);
    // a * b; an out-of-range failure when a's columns are not b's rows.
    static DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b);
    // Elimination with column swaps; an argument failure when not square.
    static double Determinant(const DoubleMatrix& m);
    // Gauss-Jordan by column operations; argument failures when not square or
    // when the determinant is 0.
    static DoubleMatrix Inverse(const DoubleMatrix& m);
    static DoubleMatrix Transpose(const DoubleMatrix& m);
};

}  // namespace zelkar::recognition
