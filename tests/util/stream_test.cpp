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
    s.SetPosition(6);
    s.Write(a);
    EXPECT_EQ(s.Length(), 9);
    EXPECT_EQ(s.ToArray(), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 1, 2, 3}));
    s.SetLength(2);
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
    EXPECT_THROW(s->Write(two), NotSupportedException);
    EXPECT_THROW(s->SetLength(5), NotSupportedException);
    EXPECT_THROW(s->Seek(-5, SeekOrigin::End), IOException);
    s->Close();
    EXPECT_THROW(s->Length(), ObjectDisposedException);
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
    EXPECT_EQ(s.ToArray()[2], 0xD4);
    s.SetPosition(0);
    BinaryReader r(s);
    EXPECT_EQ(r.ReadInt16(), -2);
    EXPECT_EQ(r.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(r.ReadInt64(), -1234567890123LL);
    EXPECT_EQ(r.ReadSingle(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.25);
    EXPECT_THROW(r.ReadByte(), EndOfDataException);
    s.SetPosition(0);
    EXPECT_THROW(r.ReadBytes(1u << 30), EndOfDataException);
}

TEST(ByteCursor, NeverReadsOutsideItsSpan) {
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteCursor c(data);
    EXPECT_EQ(c.U16BE(), 0x1234);
    EXPECT_EQ(c.U16LE(), 0x7856);
    EXPECT_THROW(c.U16LE(), EndOfDataException);
    EXPECT_EQ(c.U8(), 0x9A);
    EXPECT_THROW(c.Sub(4, 2), EndOfDataException);
    EXPECT_THROW(c.Seek(6), EndOfDataException);
    EXPECT_EQ(c.Sub(1, 4).U32BE(), 0x3456789Au);
}

TEST(FileStream, WritesReadsAndReportsMissingFiles) {
    const auto path = (std::filesystem::temp_directory_path() / "zelkar_stream_test.bin").string();
    {
        FileStream out(path, FileMode::Create, FileAccess::Write);
        std::vector<uint8_t> big(10000);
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
        EXPECT_THROW(f.Seek(INT64_MAX, SeekOrigin::Current), ArgumentOutOfRangeException);
        EXPECT_THROW(f.Seek(INT64_MAX, SeekOrigin::End), ArgumentOutOfRangeException);
        EXPECT_EQ(f.Position(), 1);
        EXPECT_EQ(f.Seek(-1, SeekOrigin::End), 0);
    }
    std::remove(path.c_str());
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    FileStream full("/dev/full", FileMode::Open, FileAccess::Write);
    full.WriteByte(1);
    EXPECT_THROW(full.Flush(), IOException);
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
    n.Close();
    EXPECT_FALSE(n.IsClosed());
    EXPECT_TRUE(n.CanRead() && n.CanWrite() && n.CanSeek());
    EXPECT_FALSE(n.CanTimeout());
    EXPECT_THROW(n.ReadTimeout(), NotSupportedException);
    MemoryStream m;
    EXPECT_FALSE(m.CanTimeout());
    EXPECT_THROW(m.SetWriteTimeout(5), NotSupportedException);
}
