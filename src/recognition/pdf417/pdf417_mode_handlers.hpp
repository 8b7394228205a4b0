#pragma once
// The states of the PDF417 high-level decoder and one handler per state:
// length descriptor, text, byte and numeric compaction, the byte shift, the
// Macro PDF417 control block, optional field and terminator, and reader
// initialisation. Handlers consume codewords through a shared cursor.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zelkar::recognition {

namespace Pdf417State {
inline constexpr int32_t End = -1;
inline constexpr int32_t LengthDescriptor = 0;
inline constexpr int32_t Text = 1;
inline constexpr int32_t Byte = 2;
inline constexpr int32_t ByteShift = 3;
inline constexpr int32_t Numeric = 4;
inline constexpr int32_t MacroControlBlock = 5;
inline constexpr int32_t MacroOptionalField = 6;
inline constexpr int32_t MacroTerminator = 7;
inline constexpr int32_t ReaderInit = 8;
}  // namespace Pdf417State

class LargeInteger;

// Numbers of the numeric and Macro codewords.
namespace Pdf417Numbers {
// The decimal digits of a value without its first (most significant) one.
std::u16string DigitsAfterFirst(const LargeInteger& value);
// A decimal text as an int32; false when empty or out of range.
bool ParseInt32(const std::u16string& text, int32_t& value);
const LargeInteger& Nine100();
}  // namespace Pdf417Numbers

// An extended channel interpretation met at an output position.
struct Pdf417EciChange {
    size_t Position;
    int32_t Eci;
};

// What the handlers share: the codewords, the position of the next one, the
// data codewords still to read, the output values and the decoding flags.
struct Pdf417DecodeCursor {
    std::span<const int32_t> Codewords;
    int32_t Index = 0;
    int32_t Remaining = 0;
    std::vector<int32_t> Output;
    std::vector<Pdf417EciChange> EciChanges;
    bool ShiftPending = false;  // 913 read in text compaction: the next codeword is a byte
    bool SixByteGroups = false;  // the byte segment was opened by 924
    bool EciDeferred = false;    // an ECI ended the handler, which meets it again on restart

    // codewords[i]; an index outside the array is a range failure.
    int32_t At(int64_t i) const;
    void Consume() {
        ++Index;
        --Remaining;
    }
    // The shared step before each codeword: true when the current handler
    // must stop (a mode codeword or the end), with the state that follows;
    // false when the codeword at the index is data of the current state.
    // ECI codewords and their arguments are consumed and recorded here.
    bool ClassifyCodeword(int32_t state, int32_t& next);
};

class Pdf417ModeHandler {
public:
    virtual ~Pdf417ModeHandler() = default;
    // Consumes codewords of the state and returns the next state.
    virtual int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) = 0;
};

class Pdf417LengthDescriptorHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
};
class Pdf417TextCompactionHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
};
class Pdf417ByteCompactionHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
};
class Pdf417ByteShiftHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
};
class Pdf417NumericCompactionHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
};
class Pdf417MacroControlBlockHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
    int32_t SegmentIndex = 0;
    int32_t FileId = 0;  // -1 when the identifier does not fit an int32
};
class Pdf417MacroOptionalFieldHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
    int32_t SegmentCount = -1;
};
class Pdf417MacroTerminatorHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
};
class Pdf417ReaderInitHandler final : public Pdf417ModeHandler {
public:
    int32_t Handle(Pdf417DecodeCursor& cursor, int32_t state) override;
};

// One handler per state 0..8; state -1 and any other have none.
class Pdf417ModeHandlerTable {
public:
    Pdf417ModeHandlerTable();
    Pdf417ModeHandler* Find(int32_t state) const;
    Pdf417MacroControlBlockHandler& ControlBlock() const { return *controlBlock_; }
    Pdf417MacroOptionalFieldHandler& OptionalField() const { return *optionalField_; }

private:
    std::array<std::unique_ptr<Pdf417ModeHandler>, 9> handlers_;
    Pdf417MacroControlBlockHandler* controlBlock_;
    Pdf417MacroOptionalFieldHandler* optionalField_;
};

}  // namespace zelkar::recognition
