#pragma once
// A 5 x 5 colour transform applied to the row vector (R, G, B, A, 1), with
// channel values in 0..1.

#include <array>
#include <cstdint>

namespace zelkar::graphics {

class ColorMatrix {
public:
    // All zeros.
    ColorMatrix() = default;
    static ColorMatrix Identity();

    // Row and column 0..4; anything else is an index-range failure.
    void SetElement(int32_t row, int32_t column, float value);
    float Element(int32_t row, int32_t column) const;

    bool IsIdentity() const;
    // c[i][j] = sum over k of a[i][k] * b[k][j].
    static ColorMatrix Multiply(const ColorMatrix* a, const ColorMatrix* b);

    // The 20 floats of a 4 x 5 colour filter, rows red, green, blue, alpha;
    // the row of output channel r is (m[0][r], m[1][r], m[2][r], m[3][r], m[4][r]).
    std::array<float, 20> ToFilterRows() const;

    friend bool operator==(const ColorMatrix&, const ColorMatrix&) = default;

private:
    std::array<std::array<float, 5>, 5> m_{};
};

}  // namespace zelkar::graphics
