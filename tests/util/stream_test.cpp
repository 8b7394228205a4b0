/*
 * Checks the memory, file and null streams and the binary readers and writers on top of them. Most
 * cases are one sequence on one stream, where each call starts from the position and length left
 * by the previous one. They fix what happens past the end, at the 31-bit and 64-bit position
 * limits, and after closing. The file cases write to the temporary directory and delete their
 * files again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "util/binary_io.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

using namespace zelkar;

TEST(MemoryStream, GrowableWritesExtendAndZeroFillGaps) {
    MemoryStream s;
    const uint8_t a[] = {1, 2, 3};
    s.Write(a);
    // Moving past the end does not lengthen the stream. The next write does, filling bytes 3 to 5
    // with zeros and ending at 9.
    s.SetPosition(6);
    s.Write(a);
    EXPECT_EQ(s.Length(), 9);
    EXPECT_EQ(s.ToArray(), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 1, 2, 3}));
    s.SetLength(2);
    // The position was 9 and is pulled back to the new end.
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(s.ToArray(), (std::vector<uint8_t>{1, 2}));
}

TEST(MemoryStream, FixedStreamWritesInPlaceButCannotGrow) {
    const uint8_t init[] = {9, 9, 9, 9};
    auto s = MemoryStream::Fixed(init, true);
    const uint8_t two[] = {1, 2};
    s->SetPosition(2);
    s->Write(two);
    EXPECT_EQ(s->ToArray(), (std::vector<uint8_t>{9, 9, 1, 2}));
    // The position is 4, the end of the fixed buffer, so any further byte would need growth.
    EXPECT_THROW(s->Write(two), NotSupportedException);
    EXPECT_THROW(s->SetLength(5), NotSupportedException);
    // Five back from the end of four bytes is position -1.
    EXPECT_THROW(s->Seek(-5, SeekOrigin::End), IOException);
    s->Close();
    EXPECT_THROW(s->Length(), ObjectDisposedException);
    // A second Close has no effect and must not throw.
    s->Close();
}

TEST(BinaryIo, LittleEndianRoundTripAndShortReadsFail) {
    MemoryStream s;
    BinaryWriter w(s);
    w.WriteInt16(-2);
    w.WriteUInt32(0xA1B2C3D4);
    w.WriteInt64(-1234567890123LL);
    w.WriteSingle(1.5f);
    w.WriteDouble(-0.25);
    // The 16-bit value takes bytes 0 and 1, so byte 2 is the first of 0xA1B2C3D4. Finding D4 there
    // shows that the low byte is written first.
    EXPECT_EQ(s.ToArray()[2], 0xD4);
    s.SetPosition(0);
    BinaryReader r(s);
    EXPECT_EQ(r.ReadInt16(), -2);
    EXPECT_EQ(r.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(r.ReadInt64(), -1234567890123LL);
    EXPECT_EQ(r.ReadSingle(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.25);
    // The five values took 2 + 4 + 8 + 4 + 8 = 26 bytes, and all have been read.
    EXPECT_THROW(r.ReadByte(), EndOfDataException);
    s.SetPosition(0);
    // Asking for more bytes than remain is an error, not a short result.
    EXPECT_THROW(r.ReadBytes(1u << 30), EndOfDataException);
}

TEST(ByteCursor, NeverReadsOutsideItsSpan) {
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteCursor c(data);
    EXPECT_EQ(c.U16BE(), 0x1234);
    EXPECT_EQ(c.U16LE(), 0x7856);
    // One byte is left, too few for a 16-bit read. The failed read must not move the cursor,
    // because the next line still expects that byte.
    EXPECT_THROW(c.U16LE(), EndOfDataException);
    EXPECT_EQ(c.U8(), 0x9A);
    EXPECT_THROW(c.Sub(4, 2), EndOfDataException);
    EXPECT_THROW(c.Seek(6), EndOfDataException);
    // Offsets for Sub count from the start of the data, not from the cursor, which already stands
    // at the end.
    EXPECT_EQ(c.Sub(1, 4).U32BE(), 0x3456789Au);
}

TEST(FileStream, WritesReadsAndReportsMissingFiles) {
    const auto path = (std::filesystem::temp_directory_path() / "zelkar_stream_test.bin").string();
    {
        // The inner block ends this stream's life before the file is opened for reading, so
        // anything still buffered must have reached the disk by then.
        FileStream out(path, FileMode::Create, FileAccess::Write);
        std::vector<uint8_t> big(10000);
        // Neighbouring bytes differ, so a seek that lands one byte off is noticed. At 5000 the
        // value is 35000 modulo 256, which is 184.
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
        out.Write(big);
    }
    auto in = FileStream::OpenRead(path);
    EXPECT_EQ(in->Length(), 10000);
    in->Seek(5000, SeekOrigin::Begin);
    EXPECT_EQ(in->ReadByte(), static_cast<uint8_t>(5000 * 7));
    EXPECT_THROW(in->WriteByte(1), NotSupportedException);
    EXPECT_EQ(ReadAllBytes(path).size(), 10000u);
    in->Close();
    std::remove(path.c_str());
    EXPECT_THROW(FileStream::OpenRead(path), IOException);
}

TEST(FileStream, FlushReportsWriteFailuresAndHugeSeeksFail) {
    const auto path = (std::filesystem::temp_directory_path() / "zelkar_stream_seek_test.bin").string();
    {
        FileStream f(path, FileMode::Create, FileAccess::ReadWrite);
        f.WriteByte(1);
        f.SetPosition(1);
        // Position 1 plus INT64_MAX overflows a signed 64-bit number, so the offset has to be
        // checked before adding. The position must survive the failure.
        EXPECT_THROW(f.Seek(INT64_MAX, SeekOrigin::Current), ArgumentOutOfRangeException);
        EXPECT_THROW(f.Seek(INT64_MAX, SeekOrigin::End), ArgumentOutOfRangeException);
        EXPECT_EQ(f.Position(), 1);
        EXPECT_EQ(f.Seek(-1, SeekOrigin::End), 0);
    }
    std::remove(path.c_str());
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Linux refuses each write to this device as if the disk were full. The single byte goes into
    // the buffer without complaint, and the error appears when Flush passes it on.
    FileStream full("/dev/full", FileMode::Open, FileAccess::Write);
    full.WriteByte(1);
    EXPECT_THROW(full.Flush(), IOException);
    // Closing after the failed flush must not throw again.
    full.Close();
}

TEST(NullStream, OneStreamThatHoldsNothingAndHasNoTimeouts) {
    NullStream& n = *NullStream::Instance();
    EXPECT_EQ(NullStream::Instance().get(), &n);
    const uint8_t a[] = {1, 2, 3};
    n.Write(a);
    n.SetLength(10);
    n.SetPosition(5);
    EXPECT_EQ(n.Length(), 0);
    EXPECT_EQ(n.Position(), 0);
    EXPECT_EQ(n.Seek(3, SeekOrigin::End), 0);
    EXPECT_EQ(n.ReadByte(), -1);
    // The instance is shared by the whole process, so Close has to leave it open for its other
    // users.
    n.Close();
    EXPECT_FALSE(n.IsClosed());
    EXPECT_TRUE(n.CanRead() && n.CanWrite() && n.CanSeek());
    EXPECT_FALSE(n.CanTimeout());
    EXPECT_THROW(n.ReadTimeout(), NotSupportedException);
    MemoryStream m;
    EXPECT_FALSE(m.CanTimeout());
    EXPECT_THROW(m.SetWriteTimeout(5), NotSupportedException);
}

TEST(MemoryStream, CapacityGrowthAndGaps) {
    MemoryStream s = MemoryStream::WithCapacity(0);
    EXPECT_EQ(s.Capacity(), 0);
    s.WriteByte(7);
    // The first write without storage allocates 256 bytes.
    EXPECT_EQ(s.Capacity(), 256);
    EXPECT_EQ(s.Seek(10, SeekOrigin::Begin), 10);
    s.WriteByte(9);
    EXPECT_EQ(s.Length(), 11);
    const std::vector<uint8_t> all = s.ToArray();
    EXPECT_EQ(all.front(), 7);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(all[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(all[10], 9);
    // Doubling, and a gap cleared after a shrink.
    const std::vector<uint8_t> big(300, 0xEE);
    s.Write(big, 0, 300);
    // The write runs from 11 to 311, and one doubling from 256 to 512 is enough to hold it.
    EXPECT_EQ(s.Capacity(), 512);
    EXPECT_EQ(s.Length(), 311);
    s.SetLength(5);
    EXPECT_EQ(s.Position(), 5);
    // Growing again has to clear bytes 5 to 19. Index 10 held a 9 before the shrink, and without
    // clearing it would reappear.
    s.SetLength(20);
    EXPECT_EQ(s.ToArray()[10], 0);
    s.SetPosition(30);
    s.Write(std::vector<uint8_t>{1, 2}, 0, 2);
    EXPECT_EQ(s.Length(), 32);
    // The gap from 20 to 29 lies where 0xEE was written earlier, so it must be zeroed as well.
    EXPECT_EQ(s.ToArray()[25], 0);
    // Reading back.
    s.SetPosition(30);
    std::vector<uint8_t> out(4, 0xAA);
    // Two bytes remain, so the call returns 2 and leaves the buffer outside those two slots
    // untouched.
    EXPECT_EQ(s.Read(out, 1, 3), 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xAA, 1, 2, 0xAA}));
    EXPECT_EQ(s.ReadByte(), -1);
    EXPECT_EQ(s.Seek(-2, SeekOrigin::End), 30);
    EXPECT_EQ(s.ReadByte(), 1);
    // The read before moved the position to 31, so one more reaches the end at 32.
    EXPECT_EQ(s.Seek(1, SeekOrigin::Current), 32);
    // Through the platform stream interface.
    Stream& base = s;
    base.SetPosition(0);
    EXPECT_EQ(base.ReadToEnd().size(), 32u);
}

TEST(MemoryStream, CapacityOffsetCountAndClosedFailures) {
    EXPECT_THROW(MemoryStream::WithCapacity(-1), ArgumentOutOfRangeException);
    MemoryStream s = MemoryStream::WithCapacity(4);
    std::vector<uint8_t> buf(4);
    EXPECT_THROW(s.Seek(-1, SeekOrigin::Begin), IOException);
    // The highest allowed position is 0x7FFFFFFF, and this is one above it.
    EXPECT_THROW(s.Seek(1LL << 31, SeekOrigin::Begin), ArgumentOutOfRangeException);
    EXPECT_THROW(s.Seek(0, static_cast<SeekOrigin>(3)), ArgumentException);
    EXPECT_THROW(s.SetPosition(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(s.SetPosition(1LL << 31), ArgumentOutOfRangeException);
    EXPECT_THROW(s.SetLength(-1), ArgumentOutOfRangeException);
    // A default span has no data pointer and is treated as a null array, even for a count of 0.
    EXPECT_THROW(s.Read(std::span<uint8_t>(), 0, 0), ArgumentNullException);
    EXPECT_THROW(s.Read(buf, -1, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(s.Read(buf, 0, -1), ArgumentOutOfRangeException);
    EXPECT_THROW(s.Read(buf, 2, 3), ArgumentException);
    EXPECT_THROW(s.Write(buf, 3, 2), ArgumentException);
    s.SetPosition(0x7FFFFFFF);
    EXPECT_THROW(s.Write(buf, 0, 1), IOException);  // the end would overflow
    EXPECT_THROW(s.WriteByte(1), IOException);
    EXPECT_THROW(s.SetCapacity(-1), ArgumentOutOfRangeException);
    s.SetPosition(0);
    s.Write(buf, 0, 4);
    // The four bytes written set the lower limit for the capacity.
    EXPECT_THROW(s.SetCapacity(3), ArgumentOutOfRangeException);
    s.Close();
    EXPECT_FALSE(s.CanRead());
    EXPECT_FALSE(s.CanWrite());
    EXPECT_FALSE(s.CanSeek());
    EXPECT_THROW(s.Length(), ObjectDisposedException);
    EXPECT_THROW(s.Position(), ObjectDisposedException);
    EXPECT_THROW(s.Seek(0, SeekOrigin::Begin), ObjectDisposedException);
    EXPECT_THROW(s.ReadByte(), ObjectDisposedException);
    EXPECT_THROW(s.Read(buf, 0, 1), ObjectDisposedException);
    EXPECT_THROW(s.WriteByte(1), ObjectDisposedException);
    EXPECT_THROW(s.Write(buf, 0, 1), ObjectDisposedException);
    // SetLength on a closed stream reports that writing is not supported, unlike the calls above,
    // which report a disposed object.
    EXPECT_THROW(s.SetLength(1), NotSupportedException);
    // The contents can still be fetched after closing.
    EXPECT_EQ(s.ToArray().size(), 4u);
}
