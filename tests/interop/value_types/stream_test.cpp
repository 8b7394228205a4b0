/*
 * Drives the stream exports through their C signatures over four kinds of stream: growable memory,
 * fixed memory, files and the shared null stream. The fixture builds streams by handle, keeps the
 * handles until TearDown and gives each test a folder of its own. Errors arrive as text in a Slot,
 * which has to be emptied with Take before the next call is judged. Contents are read back through
 * Stream_ToArray or, for files, from disk, where buffered writes show up only after a flush or
 * close. Some tests reach past the handles to the C++ objects to check operations, tokens and
 * buffer sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "interop/value_types/stream.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;
namespace fs = std::filesystem;

namespace {

// The error slot of one call at a time: `&slot` is the char** an export takes.
class Slot {
public:
    // Frees a text that no Take collected, so a test may end on a failed call. With no error this
    // passes null.
    ~Slot() { Zelkar_FreeHGlobal(text_); }
    // Overloading the address operator lets `&e` stand where an export wants its char**. The
    // address of the Slot object itself is therefore not available through `&`.
    char** operator&() { return &text_; }
    bool Failed() const { return text_ != nullptr; }
    // The error text (empty when none), clearing the slot.
    std::string Take() {
        // The text is copied before its block is freed, and the pointer is cleared so that the
        // destructor does not free it again.
        std::string s = text_ ? text_ : "";
        Zelkar_FreeHGlobal(text_);
        text_ = nullptr;
        return s;
    }

private:
    char* text_ = nullptr;
};

// The bytes of a byte record; frees its block.
std::vector<uint8_t> BytesOf(const IntPtrArray& record) {
    // Slot 0 of the record carries the address of the block, and count its length in bytes.
    auto* block = reinterpret_cast<uint8_t*>(GetSlot(record, 0));
    std::vector<uint8_t> out;
    // A null block and a block of zero bytes both give an empty vector, so tests that care about
    // the difference look at slot 0 themselves.
    if (block) out.assign(block, block + record.count);
    // The block is gone after this, so a record may be passed here only once.
    Zelkar_FreeHGlobal(block);
    return out;
}

// True for the record that stands for "no data": count 0 and slots 0 to 9 zero. An empty array
// with a block fails this test, because its slot 0 is set.
bool AllZero(const IntPtrArray& record) {
    if (record.count != 0) return false;
    for (int i = 0; i < 10; ++i)
        if (GetSlot(record, i) != 0) return false;
    return true;
}

// Gives 1, 8, 15, 22 and so on modulo 256. Because 7 is odd, the first 256 bytes are all
// different, so a shifted, repeated or dropped part shows up in a comparison.
std::vector<uint8_t> Iota(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

// Opens the file anew, so it sees what has reached the file and not what a stream still buffers. A
// file that cannot be opened also reads as empty.
std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces existing content, since an output stream opened this way truncates. The file is closed
// on return, so a test can open it straight away.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Keeps the handles of a test and releases them at its end; files go into a
// folder of their own.
class StreamExports : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers go into the name so that test runs at the same time do not share a
        // folder.
        dir_ = fs::temp_directory_path() / ("zelkar_streams_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Handles go before the folder, so that file streams held only by them are closed before
        // their files are removed.
        for (ZelkarHandle h : handles_) Zelkar_FreeHandle(h);
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        fs::remove_all(dir_, ec);
    }
    // Pass a handle in once only: TearDown frees every entry of the list, and a second entry would
    // free it twice.
    ZelkarHandle Keep(ZelkarHandle h) {
        handles_.push_back(h);
        return h;
    }
    // Gives a handle to an object built in C++, for things such as a read-only memory stream or a
    // token. The test can keep its own pointer and go on acting on the same object.
    template <class T>
    ZelkarHandle Register(std::shared_ptr<T> object) {
        return Keep(ObjectToPtr(object));
    }
    // Fills the stream through Stream_WriteByte and rewinds it, so callers start at position 0
    // with the given bytes ahead of them.
    ZelkarHandle Growable(const std::vector<uint8_t>& bytes = {}) {
        Slot e;
        const ZelkarHandle h = Keep(Stream_Create(&e));
        for (uint8_t b : bytes) Stream_WriteByte(h, b, &e);
        Stream_set_Position(h, 0, &e);
        // The message after << is evaluated only when the check fails, so Take does not empty the
        // slot on success.
        EXPECT_FALSE(e.Failed()) << e.Take();
        return h;
    }
    // Expects at least one byte: an empty vector may have a null data pointer, which
    // Stream_CreateByBytes refuses even with count 0.
    ZelkarHandle Fixed(const std::vector<uint8_t>& bytes) {
        Slot e;
        const ZelkarHandle h = Keep(Stream_CreateByBytes(bytes.data(), static_cast<int32_t>(bytes.size()), &e));
        EXPECT_FALSE(e.Failed()) << e.Take();
        return h;
    }
    // Opens the file for reading and writing, keeping its content, and creates it when it does not
    // exist.
    ZelkarHandle File(const fs::path& p) {
        Slot e;
        const ZelkarHandle h = Keep(Stream_CreateByFile(p.string().c_str(), &e));
        EXPECT_FALSE(e.Failed()) << e.Take();
        return h;
    }
    ZelkarHandle Null() {
        Slot e;
        return Keep(Stream_Null(0, &e));
    }
    // Reads the whole stream whatever its position, but ToArray leaves the position at 0. Check
    // PositionOf before calling this, not after.
    std::vector<uint8_t> Contents(ZelkarHandle h) {
        Slot e;
        auto bytes = BytesOf(Stream_ToArray(h, &e));
        EXPECT_FALSE(e.Failed()) << e.Take();
        return bytes;
    }
    // The error is dropped with the local slot, so a failed call looks like position 0 here.
    int64_t PositionOf(ZelkarHandle h) {
        Slot e;
        return Stream_get_Position(h, &e);
    }
    fs::path dir_;
    std::vector<ZelkarHandle> handles_;
};

}  // namespace

// ---- Making streams -----------------------------------------------------------

TEST_F(StreamExports, TheFourKindsAnswerTheirCapabilities) {
    const fs::path p = dir_ / "caps.bin";
    const ZelkarHandle kinds[] = {Growable(), Fixed({1, 2}), File(p), Null()};
    for (ZelkarHandle h : kinds) {
        Slot e;
        EXPECT_EQ(Stream_get_CanRead(h, &e), 1);
        EXPECT_EQ(Stream_get_CanWrite(h, &e), 1);
        EXPECT_EQ(Stream_get_CanSeek(h, &e), 1);
        EXPECT_EQ(Stream_get_CanTimeout(h, &e), 0);
        EXPECT_EQ(Stream_get_Position(h, &e), 0);
        EXPECT_FALSE(e.Failed()) << e.Take();
        // No kind has timeouts.
        Stream_get_ReadTimeout(h, &e);
        // Take both reads the message and clears the slot, so the next call is judged on its own
        // error.
        EXPECT_NE(e.Take().find("Timeouts are not supported"), std::string::npos);
        Stream_get_WriteTimeout(h, &e);
        EXPECT_TRUE(e.Failed());
        e.Take();
        Stream_set_ReadTimeout(h, 100, &e);
        EXPECT_TRUE(e.Failed());
        e.Take();
        Stream_set_WriteTimeout(h, 100, &e);
        EXPECT_TRUE(e.Failed());
    }
    Slot e;
    EXPECT_EQ(Stream_get_Length(kinds[1], &e), 2);
    // The file did not exist before, so opening the stream is what created it.
    EXPECT_TRUE(fs::exists(p));
}

TEST_F(StreamExports, BytesAreCopiedAndBadArgumentsFail) {
    std::vector<uint8_t> data{10, 20, 30};
    const ZelkarHandle h = Fixed(data);
    data[0] = 99;  // the stream holds its own copy
    EXPECT_EQ(Contents(h), (std::vector<uint8_t>{10, 20, 30}));

    Slot e;
    const uint8_t one = 1;
    // A null pointer is refused even when there are no bytes to read from it.
    EXPECT_EQ(Stream_CreateByBytes(nullptr, 0, &e), 0);
    EXPECT_NE(e.Take().find("Stream_CreateByBytes"), std::string::npos);
    EXPECT_EQ(Stream_CreateByBytes(&one, -1, &e), 0);
    EXPECT_TRUE(e.Failed());
    e.Take();
    // A valid pointer with count 0 makes an empty fixed stream.
    const ZelkarHandle empty = Keep(Stream_CreateByBytes(&one, 0, &e));
    EXPECT_NE(empty, 0);
    // The stream was made from zero bytes, so there is no room for even the first write.
    Stream_WriteByte(empty, 1, &e);
    EXPECT_NE(e.Take().find("not expandable"), std::string::npos);

    // Zelkar_CreateStream makes the same fixed stream.
    const ZelkarHandle z = Keep(Zelkar_CreateStream(data.data(), 3));
    EXPECT_EQ(Contents(z), data);
    // Position 3 is the end of the three bytes, so the next write would need a fourth.
    Stream_set_Position(z, 3, &e);
    Stream_WriteByte(z, 1, &e);
    EXPECT_TRUE(e.Failed());
}

TEST_F(StreamExports, MissingAndForeignHandlesFail) {
    Slot e;
    const ZelkarHandle colour = Keep(Zelkar_CreateColor(255, 1, 2, 3));
    // Not passed to Keep, because it is freed right here and TearDown must not free it again.
    const ZelkarHandle released = Stream_Create(&e);
    Zelkar_FreeHandle(released);
    for (ZelkarHandle h : {ZelkarHandle{0}, released}) {
        EXPECT_EQ(Stream_get_Length(h, &e), 0);
        // A released handle fails with the same text as the zero handle.
        EXPECT_NE(e.Take().find("Object reference not set"), std::string::npos);
        Stream_WriteByte(h, 1, &e);
        EXPECT_TRUE(e.Failed());
        e.Take();
    }
    // The 0 returned is also what a closed stream answers without any error, so the slot has to be
    // checked too.
    EXPECT_EQ(Stream_get_CanRead(colour, &e), 0);
    EXPECT_TRUE(e.Failed());
    e.Take();
    // A foreign destination fails too; a missing one fails as null.
    const ZelkarHandle s = Growable({1});
    Stream_CopyTo(s, colour, &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    Stream_CopyTo(s, 0, &e);
    // The message names the parameter, which tells a missing destination from a missing source.
    EXPECT_NE(e.Take().find("destination"), std::string::npos);
}

// ---- Save and ToArray ----------------------------------------------------------

TEST_F(StreamExports, SaveAndToArrayDifferOnEmptyStreamsAndPositions) {
    Slot e;
    const ZelkarHandle empty = Growable();
    const IntPtrArray saved = Stream_Save(empty, &e);
    // For an empty stream Save gives no block at all, while ToArray below gives count 0 with a
    // block that has to be freed.
    EXPECT_TRUE(AllZero(saved));
    const IntPtrArray array = Stream_ToArray(empty, &e);
    EXPECT_EQ(array.count, 0);
    EXPECT_NE(GetSlot(array, 0), 0);
    // Called only to free the block; the bytes are not needed.
    BytesOf(array);
    EXPECT_FALSE(e.Failed());

    const ZelkarHandle s = Growable(Iota(50));
    Stream_set_Position(s, 20, &e);
    EXPECT_EQ(BytesOf(Stream_Save(s, &e)), Iota(50));
    // Save and ToArray both return all 50 bytes despite position 20, but they leave the stream in
    // different places: Save at the end, ToArray at the start.
    EXPECT_EQ(PositionOf(s), 50);
    Stream_set_Position(s, 20, &e);
    EXPECT_EQ(BytesOf(Stream_ToArray(s, &e)), Iota(50));
    EXPECT_EQ(PositionOf(s), 0);
    EXPECT_FALSE(e.Failed());

    // A fixed stream cut shorter gives only its current length.
    const ZelkarHandle f = Fixed({1, 2, 3, 4});
    Stream_SetLength(f, 2, &e);
    EXPECT_EQ(BytesOf(Stream_Save(f, &e)), (std::vector<uint8_t>{1, 2}));
}

TEST_F(StreamExports, SaveWithoutAStreamGivesTheZeroRecordToArrayFails) {
    Slot e;
    // Save takes the zero handle to mean there is nothing to save and reports no error, whereas
    // ToArray fails on it.
    const IntPtrArray saved = Stream_Save(0, &e);
    EXPECT_TRUE(AllZero(saved));
    EXPECT_FALSE(e.Failed());
    const IntPtrArray array = Stream_ToArray(0, &e);
    EXPECT_TRUE(AllZero(array));
    EXPECT_NE(e.Take().find("Stream_ToArray"), std::string::npos);

    // A foreign handle fails both; a closed stream fails both.
    const ZelkarHandle colour = Keep(Zelkar_CreateColor(255, 1, 2, 3));
    // Only the zero handle is let through by Save; a handle to something else is still an error.
    EXPECT_TRUE(AllZero(Stream_Save(colour, &e)));
    EXPECT_TRUE(e.Failed());
    e.Take();
    const ZelkarHandle s = Growable({1, 2});
    Stream_Close(s, &e);
    EXPECT_TRUE(AllZero(Stream_Save(s, &e)));
    EXPECT_NE(e.Take().find("closed"), std::string::npos);
    EXPECT_TRUE(AllZero(Stream_ToArray(s, &e)));
    EXPECT_TRUE(e.Failed());
}

// ---- Positions, lengths and single bytes -----------------------------------------

TEST_F(StreamExports, FixedStreamNeverOutgrowsItsBytes) {
    Slot e;
    const ZelkarHandle f = Fixed({9, 9, 9});
    // Overwrites the three existing bytes, which is allowed because the length does not grow.
    for (int i = 0; i < 3; ++i) Stream_WriteByte(f, i + 1, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    Stream_WriteByte(f, 4, &e);
    EXPECT_NE(e.Take().find("not expandable"), std::string::npos);
    EXPECT_EQ(PositionOf(f), 3);  // the failed write left the position

    Stream_SetLength(f, 2, &e);
    // Cutting the length to 2 pulls the position back from 3 to the new end.
    EXPECT_EQ(PositionOf(f), 2);
    // The length may grow again up to the original three bytes. The regained byte reads 0, not the
    // 3 that was there before the cut.
    Stream_SetLength(f, 3, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    EXPECT_EQ(Contents(f), (std::vector<uint8_t>{1, 2, 0}));
    Stream_SetLength(f, 4, &e);
    EXPECT_NE(e.Take().find("not expandable"), std::string::npos);
    // The failed call left the length at 3.
    EXPECT_EQ(Stream_get_Length(f, &e), 3);
}

TEST_F(StreamExports, WriteByteTakesTheLowEightBits) {
    Slot e;
    const ZelkarHandle s = Growable();
    // Just the lowest byte of the int is stored: 256 is 0x100 and gives 0, -1 and 0x1FF give 255,
    // and -256 gives 0.
    for (int32_t v : {256, -1, 0x1FF, 0x7F, -256}) Stream_WriteByte(s, v, &e);
    EXPECT_EQ(Contents(s), (std::vector<uint8_t>{0, 255, 255, 0x7F, 0}));
}

TEST_F(StreamExports, GrowableStreamWrittenPastItsEndFillsZeros) {
    Slot e;
    const ZelkarHandle s = Growable({7, 7, 7});
    Stream_SetLength(s, 1, &e);  // the dropped bytes must not come back
    Stream_set_Position(s, 10, &e);
    // Moving the position past the end does not change the length; the write at position 10 does,
    // making it 11 with zeros at 1 to 9.
    EXPECT_EQ(Stream_get_Length(s, &e), 1);
    Stream_WriteByte(s, 5, &e);
    EXPECT_EQ(Stream_get_Length(s, &e), 11);
    std::vector<uint8_t> expected(11, 0);
    expected[0] = 7;
    expected[10] = 5;
    EXPECT_EQ(Contents(s), expected);
    Stream_SetLength(s, 14, &e);
    EXPECT_EQ(BytesOf(Stream_Save(s, &e)).back(), 0);
    EXPECT_FALSE(e.Failed()) << e.Take();
}

TEST_F(StreamExports, ReadByteAtTheEndGivesMinusOneAndStays) {
    Slot e;
    const ZelkarHandle s = Fixed({200, 1});
    // Bytes come back as 0 to 255, so 200 stays positive and -1 is left free to mean the end.
    EXPECT_EQ(Stream_ReadByte(s, &e), 200);
    EXPECT_EQ(Stream_ReadByte(s, &e), 1);
    EXPECT_EQ(Stream_ReadByte(s, &e), -1);
    EXPECT_EQ(PositionOf(s), 2);
    Stream_set_Position(s, 7, &e);  // past the end is allowed
    EXPECT_EQ(Stream_ReadByte(s, &e), -1);
    EXPECT_EQ(PositionOf(s), 7);
    EXPECT_FALSE(e.Failed()) << e.Take();
}

TEST_F(StreamExports, BadSeeksAndLengthsFailAndLeaveTheStream) {
    // Held in 64 bits so that kMax + 1 below is a real value just past the limit and does not
    // overflow.
    const int64_t kMax = 2147483647;
    struct Case {
        const char* what;
        int64_t offset;
        int32_t origin;
        int64_t result;  // -1: fails
    };
    // The cases start at position 4 in a stream of 10 bytes, with origin 0 for the start, 1 for
    // the position and 2 for the end. So -4 from the position gives 0, -2 from the end gives 8,
    // and 5 from the end gives 15, which is allowed although it lies past the end.
    const Case cases[] = {
        {"before the start", -1, 0, -1},
        {"origin 3", 0, 3, -1},
        {"origin -1", 0, -1, -1},
        {"back from the position", -4, 1, 0},
        {"before the start from the position", -5, 1, -1},
        {"from the end", -2, 2, 8},
        {"past the end", 5, 2, 15},
        {"memory limit", kMax, 0, kMax},
        {"beyond the memory limit", kMax + 1, 0, -1},
        {"beyond the limit from the end", kMax, 2, -1},
        {"huge negative", INT64_MIN, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slot e;
        // A fresh stream per case, so that one seek cannot influence the next.
        const ZelkarHandle s = Growable(Iota(10));
        Stream_set_Position(s, 4, &e);
        const int64_t got = Stream_Seek(s, c.offset, c.origin, &e);
        if (c.result < 0) {
            // 0 is also a valid result, as for "back from the position", so the error and the
            // unmoved position are checked as well.
            EXPECT_EQ(got, 0);
            EXPECT_TRUE(e.Failed());
            EXPECT_EQ(PositionOf(s), 4);
        } else {
            EXPECT_EQ(got, c.result);
            EXPECT_FALSE(e.Failed()) << e.Take();
        }
    }
    Slot e;
    const ZelkarHandle s = Growable(Iota(10));
    Stream_set_Position(s, -1, &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    Stream_set_Position(s, kMax + 1, &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    // Both values are int64_t because the braced list needs one element type.
    for (int64_t bad : {int64_t{-1}, kMax + 1}) {
        Stream_SetLength(s, bad, &e);
        EXPECT_TRUE(e.Failed());
        e.Take();
    }
    EXPECT_EQ(PositionOf(s), 0);
    // None of the refused calls changed the position or the length.
    EXPECT_EQ(Stream_get_Length(s, &e), 10);
    EXPECT_FALSE(e.Failed());
}

TEST_F(StreamExports, ClosedStreamsAnswerFalseAndFail) {
    const fs::path p = dir_ / "closed.bin";
    Slot e;
    const ZelkarHandle memory = Growable({1, 2});
    const ZelkarHandle file = File(p);
    // The byte waits in the stream's buffer, so finding it in the file at the end shows that Close
    // wrote it out.
    Stream_WriteByte(file, 42, &e);
    for (ZelkarHandle h : {memory, file}) {
        Stream_Close(h, &e);
        EXPECT_FALSE(e.Failed()) << e.Take();
        // The capability questions answer 0 on a closed stream without an error, while the length,
        // position and byte calls below fail.
        EXPECT_EQ(Stream_get_CanRead(h, &e), 0);
        EXPECT_EQ(Stream_get_CanWrite(h, &e), 0);
        EXPECT_EQ(Stream_get_CanSeek(h, &e), 0);
        EXPECT_FALSE(e.Failed());
        Stream_get_Length(h, &e);
        EXPECT_NE(e.Take().find("closed"), std::string::npos);
        // The + turns each lambda into a plain function pointer, giving the list a single element
        // type. Results are ignored, since only the error matters here.
        for (auto call : {+[](ZelkarHandle x, char** s) { Stream_get_Position(x, s); },
                          +[](ZelkarHandle x, char** s) { Stream_set_Position(x, 0, s); },
                          +[](ZelkarHandle x, char** s) { Stream_Seek(x, 0, 0, s); },
                          +[](ZelkarHandle x, char** s) { Stream_SetLength(x, 0, s); },
                          +[](ZelkarHandle x, char** s) { Stream_ReadByte(x, s); },
                          +[](ZelkarHandle x, char** s) { Stream_WriteByte(x, 0, s); }}) {
            call(h, &e);
            EXPECT_TRUE(e.Failed());
            e.Take();
        }
        Stream_Close(h, &e);  // closing again does nothing
        Stream_Dispose(h, &e);
        EXPECT_FALSE(e.Failed()) << e.Take();
    }
    // Flushing a closed memory stream does nothing; a closed file fails.
    Stream_Flush(memory, &e);
    EXPECT_FALSE(e.Failed());
    Stream_Flush(file, &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    // Closing wrote the file's buffer out; the handle still names the stream.
    EXPECT_EQ(FileBytes(p), (std::vector<uint8_t>{42}));
    EXPECT_NE(PtrToObject<Stream>(file), nullptr);
}

// ---- Copies -------------------------------------------------------------------------

TEST_F(StreamExports, DefaultCopyBufferSizeFollowsTheBytesLeft) {
    auto hundred = std::make_shared<MemoryStream>(Iota(100));
    hundred->SetPosition(40);
    // 100 bytes at position 40 leave 60 to copy, so a buffer of 60 is enough.
    EXPECT_EQ(DefaultCopyBufferSize(*hundred), 60);
    hundred->SetPosition(100);
    // With nothing left the answer is 1 and not 0, because the copy exports refuse a buffer size
    // of 0.
    EXPECT_EQ(DefaultCopyBufferSize(*hundred), 1);
    hundred->SetPosition(150);
    EXPECT_EQ(DefaultCopyBufferSize(*hundred), 1);
    MemoryStream mega(std::vector<uint8_t>(1 << 20));
    // 1048576 bytes are left, but the buffer size is capped at 81920.
    EXPECT_EQ(DefaultCopyBufferSize(mega), 81920);
    mega.Close();  // cannot seek any more
    EXPECT_EQ(DefaultCopyBufferSize(mega), 81920);
    EXPECT_EQ(DefaultCopyBufferSize(*NullStream::Instance()), 1);
}

TEST_F(StreamExports, CopyGoesFromPositionToEndWithoutRewinding) {
    Slot e;
    const ZelkarHandle src = Growable(Iota(30));
    const ZelkarHandle dst = Growable({0xAA, 0xBB});
    Stream_set_Position(src, 10, &e);
    Stream_set_Position(dst, 1, &e);
    Stream_CopyTo(src, dst, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    EXPECT_EQ(PositionOf(src), 30);
    // The 20 bytes from position 10 on are written from position 1, so the destination ends at 21
    // and its 0xBB is overwritten.
    EXPECT_EQ(PositionOf(dst), 21);
    std::vector<uint8_t> expected{0xAA};
    const auto tail = Iota(30);
    expected.insert(expected.end(), tail.begin() + 10, tail.end());
    EXPECT_EQ(Contents(dst), expected);

    // From the end nothing is copied and nothing fails.
    const ZelkarHandle other = Growable();
    Stream_set_Position(src, 30, &e);
    Stream_CopyTo(src, other, &e);
    EXPECT_FALSE(e.Failed());
    EXPECT_EQ(Stream_get_Length(other, &e), 0);

    // A file source copies through a small buffer.
    const fs::path p = dir_ / "source.bin";
    WriteFile(p, Iota(5000));
    const ZelkarHandle file = File(p);
    Stream_set_Position(file, 3, &e);
    // 4997 bytes remain after position 3, which is not a multiple of 7, so the copy also has to
    // handle a short last chunk.
    Stream_CopyToDB(file, other, 7, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    const auto all = Iota(5000);
    EXPECT_EQ(Contents(other), std::vector<uint8_t>(all.begin() + 3, all.end()));
    EXPECT_EQ(PositionOf(file), 5000);
}

TEST_F(StreamExports, CopyChecksComeFirst) {
    const auto closedMessage = std::string("closed");
    const auto unsupported = std::string("does not support");
    Slot e;
    const ZelkarHandle src = Growable({1, 2, 3});
    const ZelkarHandle emptySrc = Growable();
    const ZelkarHandle dst = Growable();
    // Buffer size 0 fails, also for an empty memory source.
    for (ZelkarHandle s : {src, emptySrc}) {
        Stream_CopyToDB(s, dst, 0, &e);
        EXPECT_NE(e.Take().find("bufferSize"), std::string::npos);
        Stream_CopyToDB(s, dst, -5, &e);
        EXPECT_TRUE(e.Failed());
        e.Take();
    }
    // The null stream as source copies nothing and checks nothing.
    const ZelkarHandle null = Null();
    Stream_CopyToDB(null, dst, 0, &e);
    // A missing destination and a negative size would both fail with another source.
    Stream_CopyToDB(null, 0, -1, &e);
    Stream_CopyTo(null, dst, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();

    // Unwritable destinations and unreadable sources: closed or not supported.
    const ZelkarHandle readOnly = Register(std::make_shared<MemoryStream>(std::vector<uint8_t>{1}, false));
    const fs::path p = dir_ / "write_only.bin";
    // Built directly in C++, because the streams made by Stream_CreateByFile can be both read and
    // written.
    const ZelkarHandle writeOnly = Register(std::make_shared<FileStream>(p.string(), FileMode::Create, FileAccess::Write));
    const ZelkarHandle closed = Growable({5});
    Stream_Close(closed, &e);
    Stream_CopyTo(src, readOnly, &e);
    EXPECT_NE(e.Take().find(unsupported), std::string::npos);
    Stream_CopyTo(src, closed, &e);
    EXPECT_NE(e.Take().find(closedMessage), std::string::npos);
    Stream_CopyTo(writeOnly, dst, &e);
    EXPECT_NE(e.Take().find(unsupported), std::string::npos);
    Stream_CopyTo(closed, dst, &e);
    EXPECT_NE(e.Take().find(closedMessage), std::string::npos);
    // The checks run before any byte moves, so after all these failures the source is still at 0
    // and the destination is still empty.
    EXPECT_EQ(PositionOf(src), 0);
    EXPECT_EQ(Stream_get_Length(dst, &e), 0);
}

TEST_F(StreamExports, CopyIntoATooSmallFixedStreamWritesNothingFromMemory) {
    Slot e;
    const ZelkarHandle src = Growable(Iota(10));
    const ZelkarHandle dst = Fixed(std::vector<uint8_t>(4, 0xEE));
    Stream_CopyToDB(src, dst, 3, &e);  // one write of all ten bytes
    EXPECT_NE(e.Take().find("not expandable"), std::string::npos);
    EXPECT_EQ(Contents(dst), std::vector<uint8_t>(4, 0xEE));

    // From a file the copy goes chunk by chunk: what was written stays.
    const fs::path p = dir_ / "chunks.bin";
    WriteFile(p, Iota(10));
    // The first chunk of 3 fits into the 4 bytes; the second would need 6, so it fails as a whole
    // and the last 0xEE survives.
    Stream_CopyToDB(File(p), dst, 3, &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    EXPECT_EQ(Contents(dst), (std::vector<uint8_t>{1, 8, 15, 0xEE}));
}

TEST_F(StreamExports, CopyIntoItselfEnds) {
    Slot e;
    const ZelkarHandle s = Growable({1, 2, 3});
    Stream_set_Position(s, 1, &e);
    // Starting at 1, the bytes 2 and 3 are taken and appended. A copy that went on to read its own
    // output would not come to an end.
    Stream_CopyTo(s, s, &e);  // the remaining bytes are appended once
    EXPECT_FALSE(e.Failed()) << e.Take();
    EXPECT_EQ(Contents(s), (std::vector<uint8_t>{1, 2, 3, 2, 3}));

    const fs::path p = dir_ / "self.bin";
    WriteFile(p, Iota(100));
    const ZelkarHandle a = File(p);
    const ZelkarHandle b = File(p);
    Stream_Seek(b, 0, 2, &e);
    Stream_CopyToDB(a, b, 16, &e);  // two streams over one file
    Stream_CopyToDB(a, a, 16, &e);
    // b is closed before the size is read, because its last writes may still be in its buffer.
    Stream_Close(b, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    // The 100 bytes were added once: b wrote at the end while a read from the start.
    EXPECT_EQ(FileBytes(p).size(), 200u);
}

// ---- Asynchronous operations ------------------------------------------------------

TEST_F(StreamExports, AsynchronousCopiesCheckAtOnceAndKeepTheirOutcome) {
    using Status = StreamOperation::Status;
    Slot e;
    const ZelkarHandle src = Growable(Iota(20));
    const ZelkarHandle dst = Growable();
    const ZelkarHandle done = Keep(Stream_CopyToAsyncD(src, dst, &e));
    ASSERT_NE(done, 0);
    // The status is read without waiting, so the copy has to be finished when the export returns.
    EXPECT_EQ(PtrToObject<StreamOperation>(done)->GetStatus(), Status::RanToCompletion);
    EXPECT_EQ(Contents(dst), Iota(20));

    // The checks fail through the slot.
    EXPECT_EQ(Stream_CopyToAsyncDB(src, dst, 0, &e), 0);
    EXPECT_TRUE(e.Failed());
    e.Take();
    EXPECT_EQ(Stream_CopyToAsync(src, 0, 10, 0, &e), 0);
    EXPECT_TRUE(e.Failed());
    e.Take();

    // A failure during the copy belongs to the operation.
    const ZelkarHandle small = Fixed({0});
    // The first copy left the source at its end. Without this rewind nothing would be copied and
    // the expected failure would not occur.
    Stream_set_Position(src, 0, &e);
    const ZelkarHandle faulted = Keep(Stream_CopyToAsyncDB(src, small, 4, &e));
    // The slot stays empty and a handle is returned even though the copy failed; the error is
    // found in the operation's status and message.
    EXPECT_FALSE(e.Failed()) << e.Take();
    const auto op = PtrToObject<StreamOperation>(faulted);
    EXPECT_EQ(op->GetStatus(), Status::Faulted);
    EXPECT_NE(op->Message().find("not expandable"), std::string::npos);

    // A cancelled token stops the copy before it starts; 0 means none.
    auto token = std::make_shared<CancellationToken>();
    const ZelkarHandle tokenHandle = Register(token);
    const ZelkarHandle other = Growable();
    Stream_set_Position(src, 0, &e);
    const ZelkarHandle uncancelled = Keep(Stream_CopyToAsync(src, other, 5, tokenHandle, &e));
    EXPECT_EQ(PtrToObject<StreamOperation>(uncancelled)->GetStatus(), Status::RanToCompletion);
    // The registered handle refers to this same token object, so cancelling it here is seen by the
    // next call.
    token->Cancel();
    Stream_set_Position(src, 0, &e);
    const ZelkarHandle cancelled = Keep(Stream_CopyToAsync(src, other, 5, tokenHandle, &e));
    EXPECT_EQ(PtrToObject<StreamOperation>(cancelled)->GetStatus(), Status::Canceled);
    // The 20 bytes come from the copy before the cancellation, and the source still at 0 shows
    // that nothing was read.
    EXPECT_EQ(Stream_get_Length(other, &e), 20);
    EXPECT_EQ(PositionOf(src), 0);
    EXPECT_FALSE(e.Failed()) << e.Take();
    // A cancellation handle of another kind fails.
    Stream_CopyToAsync(src, other, 5, src, &e);
    EXPECT_TRUE(e.Failed());
}

TEST_F(StreamExports, AsynchronousFlushWritesTheFileAndEndReadRefuses) {
    using Status = StreamOperation::Status;
    const fs::path p = dir_ / "flush.bin";
    Slot e;
    const ZelkarHandle file = File(p);
    Stream_WriteByte(file, 0x31, &e);
    EXPECT_TRUE(FileBytes(p).empty());  // still in the buffer
    const ZelkarHandle flushed = Keep(Stream_FlushAsync(file, &e));
    EXPECT_EQ(PtrToObject<StreamOperation>(flushed)->GetStatus(), Status::RanToCompletion);
    EXPECT_EQ(FileBytes(p), (std::vector<uint8_t>{0x31}));

    auto token = std::make_shared<CancellationToken>();
    token->Cancel();
    Stream_WriteByte(file, 0x32, &e);
    // A cancelled flush does not lose the byte: it stays in the buffer, and the plain flush below
    // writes it.
    const ZelkarHandle cancelled = Keep(Stream_FlushAsyncC(file, Register(token), &e));
    EXPECT_EQ(PtrToObject<StreamOperation>(cancelled)->GetStatus(), Status::Canceled);
    EXPECT_EQ(FileBytes(p).size(), 1u);
    Stream_Flush(file, &e);
    EXPECT_EQ(FileBytes(p).size(), 2u);
    EXPECT_FALSE(e.Failed()) << e.Take();

    EXPECT_EQ(Stream_EndRead(file, 0, &e), 0);
    EXPECT_NE(e.Take().find("asyncResult"), std::string::npos);
    // The result of a flush is not accepted as the result of a read, so passing a real operation
    // fails as well.
    EXPECT_EQ(Stream_EndRead(file, flushed, &e), 0);
    EXPECT_TRUE(e.Failed());
    e.Take();
    EXPECT_EQ(Stream_EndRead(0, flushed, &e), 0);
    EXPECT_TRUE(e.Failed());
    e.Take();

    Stream_Close(file, &e);
    // A closed file is reported at once through the slot with a 0 handle, not as a faulted
    // operation.
    EXPECT_EQ(Stream_FlushAsync(file, &e), 0);
    EXPECT_TRUE(e.Failed());
}

// ---- The null stream -------------------------------------------------------------

TEST_F(StreamExports, NullStreamHoldsNothingAndNeverCloses) {
    Slot e;
    const ZelkarHandle a = Null();
    const ZelkarHandle b = Keep(Stream_Null(a, &e));  // a stream handle is accepted and ignored
    EXPECT_NE(a, b);
    // Two handles, but one shared object behind them. That is why closing through one must not
    // spoil the other.
    EXPECT_EQ(PtrToObject<Stream>(a), PtrToObject<Stream>(b));
    Stream_WriteByte(a, 7, &e);
    EXPECT_EQ(Stream_ReadByte(b, &e), -1);
    Stream_Close(a, &e);
    Stream_WriteByte(a, 7, &e);
    Stream_set_Position(b, 99, &e);
    Stream_SetLength(b, 99, &e);
    // Moving by 5 from the current position still reports 0, because the null stream keeps no
    // position.
    EXPECT_EQ(Stream_Seek(b, 5, 1, &e), 0);
    EXPECT_EQ(Stream_get_Length(b, &e), 0);
    EXPECT_EQ(Stream_get_Position(b, &e), 0);
    EXPECT_EQ(Stream_get_CanRead(a, &e), 1);
    EXPECT_TRUE(AllZero(Stream_Save(a, &e)));
    // Like an empty memory stream: Save gives the zero record, while ToArray gives a block with
    // count 0 that must be freed.
    const IntPtrArray array = Stream_ToArray(a, &e);
    EXPECT_EQ(array.count, 0);
    EXPECT_NE(GetSlot(array, 0), 0);
    BytesOf(array);
    // Copying into it does nothing either.
    Stream_CopyTo(Growable({1, 2}), a, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();

    const ZelkarHandle colour = Keep(Zelkar_CreateColor(255, 1, 2, 3));
    // The argument is ignored only when it is 0 or a stream; another kind of object is refused.
    EXPECT_EQ(Stream_Null(colour, &e), 0);
    EXPECT_TRUE(e.Failed());
}

// ---- Files --------------------------------------------------------------------------

TEST_F(StreamExports, FileStreamsOpenCreateAndKeepContent) {
    Slot e;
    const fs::path p = dir_ / "existing.bin";
    WriteFile(p, {1, 2, 3, 4});
    const ZelkarHandle f = File(p);
    EXPECT_EQ(Stream_get_Length(f, &e), 4);
    EXPECT_EQ(Stream_ReadByte(f, &e), 1);
    // The read moved the position to 1, so this replaces the second byte, and the seek to the end
    // then lets the 5 be appended.
    Stream_WriteByte(f, 0x20, &e);  // overwrite in place after a read
    Stream_Seek(f, 0, 2, &e);
    Stream_WriteByte(f, 5, &e);
    EXPECT_EQ(Stream_get_Length(f, &e), 5);
    // The stream reads back its own writes before any explicit flush.
    EXPECT_EQ(Contents(f), (std::vector<uint8_t>{1, 0x20, 3, 4, 5}));
    Stream_SetLength(f, 2, &e);
    EXPECT_EQ(Stream_get_Length(f, &e), 2);
    Stream_Close(f, &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    EXPECT_EQ(FileBytes(p), (std::vector<uint8_t>{1, 0x20}));

    // Names are taken literally: no shell, no expansion.
    for (const char* name : {"a b;$(touch x)*.bin", "~", "$HOME", "\xC3\xA9t\xC3\xA9.bin"}) {
        SCOPED_TRACE(name);
        const fs::path q = dir_ / name;
        const ZelkarHandle h = File(q);
        Stream_WriteByte(h, 9, &e);
        Stream_Close(h, &e);
        EXPECT_FALSE(e.Failed()) << e.Take();
        // Reading back under the same name shows that the stream used the name exactly as given.
        EXPECT_EQ(FileBytes(q), (std::vector<uint8_t>{9}));
    }
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(StreamExports, BadPathsFailWithTheFileSystemsText) {
    Slot e;
    struct Case {
        std::string path;
        const char* text;
    };
    // Opening a stream creates a missing file but not a missing folder, and a folder itself cannot
    // be opened as a file.
    const Case cases[] = {
        {"", "Empty path"},
        {(dir_ / "no_such_folder" / "f.bin").string(), "No such file"},
        {dir_.string(), "denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Stream_CreateByFile(c.path.c_str(), &e), 0);
        const std::string text = e.Take();
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_NE(text.find(":"), std::string::npos);
    }
    EXPECT_EQ(Stream_CreateByFile(nullptr, &e), 0);  // null is the empty text
    EXPECT_TRUE(e.Failed());
}

TEST_F(StreamExports, SaveToFileRewindsCopiesAndCutsTheFile) {
    Slot e;
    const fs::path p = dir_ / "saved.bin";
    WriteFile(p, std::vector<uint8_t>(500, 0x55));  // longer than the stream
    const ZelkarHandle s = Growable(Iota(100));
    Stream_set_Position(s, 60, &e);
    Stream_SaveToFile(s, p.string().c_str(), &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    // All 100 bytes are written although the position was 60, and the rest of the old 500 bytes is
    // cut off.
    EXPECT_EQ(FileBytes(p), Iota(100));
    // The save rewinds, reads to the end and leaves the position there.
    EXPECT_EQ(PositionOf(s), 100);
    EXPECT_EQ(Stream_get_CanRead(s, &e), 1);  // still open

    // An empty stream empties the file; a file stream saves to another file.
    Stream_SaveToFile(Growable(), p.string().c_str(), &e);
    EXPECT_TRUE(FileBytes(p).empty());
    const fs::path copy = dir_ / "copy.bin";
    WriteFile(p, Iota(9000));
    Stream_SaveToFile(File(p), copy.string().c_str(), &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
    EXPECT_EQ(FileBytes(copy), Iota(9000));
}

TEST_F(StreamExports, SaveToFileFailsInItsOrder) {
    Slot e;
    // A bad path fails before the stream is touched.
    const ZelkarHandle s = Growable({1, 2, 3});
    Stream_set_Position(s, 2, &e);
    Stream_SaveToFile(s, (dir_ / "missing" / "f.bin").string().c_str(), &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    // Still at 2, so the path failed before the stream was rewound.
    EXPECT_EQ(PositionOf(s), 2);
    Stream_SaveToFile(s, "", &e);
    EXPECT_TRUE(e.Failed());
    e.Take();

    // No stream fails after the file was made; a foreign handle fails before.
    const fs::path left = dir_ / "left_behind.bin";
    Stream_SaveToFile(0, left.string().c_str(), &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    EXPECT_TRUE(fs::exists(left));
    // The file is opened before the missing stream is noticed, which leaves an empty file behind.
    EXPECT_EQ(fs::file_size(left), 0u);
    const fs::path never = dir_ / "never.bin";
    Stream_SaveToFile(Keep(Zelkar_CreateColor(255, 1, 2, 3)), never.string().c_str(), &e);
    EXPECT_TRUE(e.Failed());
    e.Take();
    // The handle's type is checked before the file is opened, so here no file appears.
    EXPECT_FALSE(fs::exists(never));

    // A closed stream fails; the file was opened and is left as it was.
    WriteFile(left, {4, 4});
    Stream_Close(s, &e);
    Stream_SaveToFile(s, left.string().c_str(), &e);
    EXPECT_NE(e.Take().find("closed"), std::string::npos);
    // The closed stream is noticed before the file is cut, so its two bytes survive.
    EXPECT_EQ(FileBytes(left), (std::vector<uint8_t>{4, 4}));
}

TEST_F(StreamExports, LostWritesAreReportedAndDevicesTakeSaves) {
    // These are Linux devices: writes to /dev/full fail as if the disk were full, and /dev/null
    // discards what it is given.
    if (!fs::exists("/dev/full") || !fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/full or /dev/null";
    Slot e;
    const ZelkarHandle full = File("/dev/full");
    Stream_WriteByte(full, 1, &e);
    // The byte only goes into the buffer, so the error cannot show before the flush.
    EXPECT_FALSE(e.Failed());
    Stream_Flush(full, &e);
    EXPECT_NE(e.Take().find("Stream_Flush"), std::string::npos);
    // Puts a byte into the buffer again so that Close has something it must write out.
    Stream_WriteByte(full, 2, &e);
    Stream_Close(full, &e);  // the buffer cannot be written: reported, and closed anyway
    EXPECT_TRUE(e.Failed());
    e.Take();
    EXPECT_EQ(Stream_get_CanWrite(full, &e), 0);

    const ZelkarHandle s = Growable(Iota(10));
    Stream_SaveToFile(s, "/dev/full", &e);
    // Ten bytes may sit in the buffer until the file is closed, so the save has to report errors
    // from that last write too.
    EXPECT_NE(e.Take().find("Stream_SaveToFile"), std::string::npos);
    // A device has no length to cut, and the save must succeed all the same.
    Stream_SaveToFile(s, "/dev/null", &e);
    EXPECT_FALSE(e.Failed()) << e.Take();
}
