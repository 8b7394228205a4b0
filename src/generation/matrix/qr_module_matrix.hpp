#pragma once
// One row of modules packed into 32-bit words (module i is bit i mod 32 of
// word i div 32), with a modification counter that invalidates enumerators.

#include <cstdint>
#include <vector>

namespace zelkar::generation {

class ModuleMatrix;

class ModuleMatrixEnumerator {
public:
    explicit ModuleMatrixEnumerator(const ModuleMatrix& matrix);
    // InvalidOperationException when the matrix changed since creation.
    bool MoveNext();
    // InvalidOperationException before the first or after the last module.
    bool get_Current() const;
    void Reset();
    ModuleMatrixEnumerator Clone() const { return *this; }

private:
    const ModuleMatrix* matrix_;
    int32_t index_ = -1;
    int32_t version_;
    bool current_ = false;
};

class ModuleMatrix {
public:
    // ArgumentOutOfRangeException for a negative length.
    ModuleMatrix(int32_t length, bool initial);
    // The words copied; the length is 32 per word.
    explicit ModuleMatrix(const std::vector<int32_t>& words);

    bool Get(int32_t index) const;
    void Set(int32_t index, bool value);
    void SetAll(bool value);
    int32_t get_Count() const { return length_; }
    int32_t Version() const { return version_; }
    ModuleMatrix Clone() const { return *this; }

    // Copies from the index on; ArgumentOutOfRangeException for a negative
    // index, ArgumentException when the array is too short.
    void CopyTo(std::vector<int32_t>& array, int32_t index) const;
    void CopyTo(std::vector<uint8_t>& array, int32_t index) const;
    void CopyTo(std::vector<bool>& array, int32_t index) const;

    ModuleMatrixEnumerator GetEnumerator() const { return ModuleMatrixEnumerator(*this); }

private:
    void CheckIndex(int32_t index) const;
    std::vector<int32_t> words_;
    int32_t length_ = 0;
    int32_t version_ = 0;
};

}  // namespace zelkar::generation
