/*
 * Builds, combines and exports 5 x 5 colour transforms. Element access is range-checked, while the
 * loops index the array directly with fixed bounds. Colours are row vectors, which decides both
 * the order of a product and the transposition done for the filter.
 */
#include "graphics/color_matrix.hpp"

#include "util/errors.hpp"

namespace zelkar::graphics {

namespace {
void CheckIndex(int32_t row, int32_t column) {
    if (row < 0 || row > 4 || column < 0 || column > 4) {
        throw IndexOutOfRangeException("A colour matrix has rows and columns 0 to 4.");
    }
}
}  // namespace

ColorMatrix ColorMatrix::Identity() {
    ColorMatrix m;
    for (int i = 0; i < 5; ++i) m.m_[i][i] = 1;
    return m;
}

void ColorMatrix::SetElement(int32_t row, int32_t column, float value) {
    CheckIndex(row, column);
    m_[row][column] = value;
}

float ColorMatrix::Element(int32_t row, int32_t column) const {
    CheckIndex(row, column);
    return m_[row][column];
}

// The comparison is exact, so a product that is off by rounding does not count as the identity.
bool ColorMatrix::IsIdentity() const {
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (m_[i][j] != (i == j ? 1.0f : 0.0f)) return false;
        }
    }
    return true;
}

// With row vectors the result applies a first and then b; swapping the arguments generally changes
// it.
ColorMatrix ColorMatrix::Multiply(const ColorMatrix* a, const ColorMatrix* b) {
    if (a == nullptr) ThrowArgumentNull("a");
    if (b == nullptr) ThrowArgumentNull("b");
    ColorMatrix c;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            float sum = 0;
            for (int k = 0; k < 5; ++k) sum += a->m_[i][k] * b->m_[k][j];
            c.m_[i][j] = sum;
        }
    }
    return c;
}

std::array<float, 20> ColorMatrix::ToFilterRows() const {
    std::array<float, 20> rows{};
    for (int r = 0; r < 4; ++r) {
        // Swapping the indices turns columns into filter rows: the red offset m_[4][0] lands in
        // rows[4]. Column 4 is left out.
        for (int k = 0; k < 5; ++k) rows[r * 5 + k] = m_[k][r];
    }
    return rows;
}

}  // namespace zelkar::graphics
