#pragma once
// Reading picture headers from a stream for the format tests: little- and
// big-endian fields, and tests that put the position back.

#include <cstddef>
#include <cstdint>
#include <span>

#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics::detail {

// Reads of the stream at its position; running out is an end-of-data failure.
class Reader {
public:
    explicit Reader(Stream& s, bool bigEndian = false) : s_(s), big_(bigEndian) {}
    Stream& S() { return s_; }
    void SetBigEndian(bool big) { big_ = big; }

    void Read(uint8_t* out, size_t n) { s_.ReadExactly(std::span<uint8_t>(out, n)); }
    uint8_t U8() {
        uint8_t b;
        Read(&b, 1);
        return b;
    }
    uint16_t U16() { return big_ ? U16BE() : U16LE(); }
    uint32_t U32() { return big_ ? U32BE() : U32LE(); }
    uint16_t U16LE() {
        uint8_t b[2];
        Read(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint16_t U16BE() {
        uint8_t b[2];
        Read(b, 2);
        return static_cast<uint16_t>((b[0] << 8) | b[1]);
    }
    int16_t I16LE() { return static_cast<int16_t>(U16LE()); }
    int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
    uint32_t U32LE() {
        uint8_t b[4];
        Read(b, 4);
        return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
    uint32_t U32BE() {
        uint8_t b[4];
        Read(b, 4);
        return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
    }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    void Skip(int64_t n) { Seek(s_.Position() + n); }
    // Positions past the end are refused, so a walk cannot run away.
    void Seek(int64_t position) {
        if (position < 0 || position > s_.Length()) throw EndOfDataException("Offset beyond the end of the data.");
        s_.SetPosition(position);
    }
    int64_t Remaining() const { return s_.Length() - s_.Position(); }

private:
    Stream& s_;
    bool big_;
};

// Runs a test and puts the position back to where it was, also on failure.
template <typename F>
auto Restoring(Stream& s, F&& f) {
    const int64_t p0 = s.Position();
    struct Restore {
        Stream& s;
        int64_t p;
        ~Restore() {
            try {
                if (!s.IsClosed()) s.SetPosition(p);
            } catch (...) {
            }
        }
    } restore{s, p0};
    return f();
}

}  // namespace zelkar::graphics::detail
