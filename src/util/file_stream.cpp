// File streams: files opened by mode and access, read and written through one
// position.
#include "util/stream.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "util/errors.hpp"

namespace zelkar {

// Turns mode and access into a C open mode. The checks run before fopen, so a refused combination
// neither creates nor empties a file.
FileStream::FileStream(const std::string& utf8Path, FileMode mode, FileAccess access)
    : path_(utf8Path), access_(access) {
    if (utf8Path.empty()) ThrowArgument("path", "The path is empty.");
    const bool canRead = access == FileAccess::Read || access == FileAccess::ReadWrite;
    const bool canWrite = access == FileAccess::Write || access == FileAccess::ReadWrite;
    if (!canRead && !canWrite) ThrowArgumentOutOfRange("access");
    std::error_code ec;
    const bool exists = std::filesystem::exists(utf8Path, ec);
    if (std::filesystem::is_directory(utf8Path, ec)) throw IOException("Access to the path '" + utf8Path + "' is denied.");
    const char* fmode = nullptr;
    switch (mode) {
        case FileMode::Open:
            if (!exists) throw IOException("Could not find file '" + utf8Path + "'.");
            // "r+b" serves write-only access too, because "wb" would empty the existing file.
            fmode = canWrite ? "r+b" : "rb";
            break;
        case FileMode::CreateNew:
            if (exists) throw IOException("The file '" + utf8Path + "' already exists.");
            if (!canWrite) ThrowArgument("access", "Combining FileMode CreateNew with Read access is invalid.");
            fmode = canRead ? "w+b" : "wb";
            break;
        case FileMode::Create:
        case FileMode::Truncate:
            if (mode == FileMode::Truncate && !exists) throw IOException("Could not find file '" + utf8Path + "'.");
            if (!canWrite) ThrowArgument("access", "Combining this FileMode with Read access is invalid.");
            fmode = canRead ? "w+b" : "wb";
            break;
        case FileMode::OpenOrCreate:
            if (exists) {
                fmode = canWrite ? "r+b" : "rb";
            } else {
                if (!canWrite) throw IOException("Could not find file '" + utf8Path + "'.");
                fmode = canRead ? "w+b" : "wb";
            }
            break;
        case FileMode::Append:
            if (canRead) ThrowArgument("access", "Append access can be requested only in write-only mode.");
            // An existing file is opened without emptying it and without the C append mode, so
            // writes go to the current position and appendStart_ marks the lowest one allowed.
            fmode = exists ? "r+b" : "wb";
            appendOnly_ = true;
            break;
        default:
            ThrowArgumentOutOfRange("mode");
    }
    file_ = std::fopen(utf8Path.c_str(), fmode);
    if (!file_) {
        throw IOException("Could not open file '" + utf8Path + "': " + std::strerror(errno));
    }
    buffer_ = std::make_unique<char[]>(kBufferSize);
    // setvbuf must come after the open and before any other operation on the stream. buffer_ has
    // to outlive file_.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
    if (appendOnly_) {
        std::fseek(file_, 0, SEEK_END);
        appendStart_ = std::ftell(file_);
    }
    // readOnlyLength_ is a snapshot: growth of the file by others after this is not reflected in
    // Length.
    if (!canWrite) {
        // Asking the file system on every call would flush the read buffer.
        const auto size = std::filesystem::file_size(utf8Path, ec);
        if (ec) throw IOException("Could not get the length of '" + utf8Path + "'.");
        readOnlyLength_ = static_cast<int64_t>(size);
    }
}

FileStream::~FileStream() {
    // fclose may still write out of buffer_, which as a member is released only after this body.
    if (file_) std::fclose(file_);
}

std::shared_ptr<FileStream> FileStream::OpenRead(const std::string& utf8Path) {
    return std::make_shared<FileStream>(utf8Path, FileMode::Open, FileAccess::Read);
}

void FileStream::CheckOpen() const {
    if (!file_) throw ObjectDisposedException("Cannot access a closed file.");
}

void FileStream::SwitchTo(bool writing) {
    // C streams need a positioning call between reads and writes.
    if (writing != lastWasWrite_) {
        // A move by zero keeps the position and satisfies that rule. Within a run of reads or a
        // run of writes it is skipped, which keeps the buffer useful.
        std::fseek(file_, 0, SEEK_CUR);
        lastWasWrite_ = writing;
    }
}

int64_t FileStream::Length() const {
    CheckOpen();
    if (readOnlyLength_ >= 0) return readOnlyLength_;
    // Bytes still in buffer_ are not yet in the file's size, so they go out first.
    std::fflush(file_);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    if (ec) throw IOException("Could not get the length of '" + path_ + "'.");
    return static_cast<int64_t>(size);
}

int64_t FileStream::Position() const {
    CheckOpen();
    return static_cast<int64_t>(std::ftell(file_));
}

void FileStream::SetPosition(int64_t position) {
    if (position < 0) ThrowArgumentOutOfRange("value", "Non-negative number required.");
    Seek(position, SeekOrigin::Begin);
}

// The target base + offset is computed only to check it; fseek gets the offset and whence. At
// position 10, Current with -15 gives -5 and fails.
int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    CheckOpen();
    int whence = SEEK_SET;
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin: whence = SEEK_SET; base = 0; break;
        case SeekOrigin::Current: whence = SEEK_CUR; base = Position(); break;
        case SeekOrigin::End: whence = SEEK_END; base = Length(); break;
        default: ThrowArgument("origin", "Invalid seek origin.");
    }
    // Written as a subtraction because base + offset could itself overflow the signed type.
    if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) {
        ThrowArgumentOutOfRange("offset", "The position would be too large.");
    }
    if (base + offset < 0) throw IOException("An attempt was made to move the position before the beginning of the stream.");
    // A file of 100 bytes opened for append has appendStart_ 100: position 100 is allowed, 99 is
    // refused.
    if (appendOnly_ && base + offset < appendStart_) {
        throw IOException("Unable seek backward to overwrite data that previously existed in a file opened in Append mode.");
    }
    if (std::fseek(file_, static_cast<long>(offset), whence) != 0) throw IOException("Seek failed on '" + path_ + "'.");
    // The fseek above already permits either direction, so at most one spare positioning call
    // follows before a write.
    lastWasWrite_ = false;
    return Position();
}

// The file is resized by path, beside the C stream, so buffered bytes are flushed first and the
// position is set again afterwards.
void FileStream::SetLength(int64_t length) {
    CheckOpen();
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    if (length < 0) ThrowArgumentOutOfRange("value", "Non-negative number required.");
    const int64_t position = Position();
    std::fflush(file_);
    std::error_code ec;
    std::filesystem::resize_file(path_, static_cast<uintmax_t>(length), ec);
    if (ec) throw IOException("Could not set the length of '" + path_ + "'.");
    // At position 80, a new length of 50 moves the position to 50, while 200 leaves it at 80.
    std::fseek(file_, static_cast<long>(std::min(position, length)), SEEK_SET);
    lastWasWrite_ = false;
}

// May return fewer bytes than asked for; 0 means the end of the file or an empty buffer.
size_t FileStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    if (!CanRead()) throw NotSupportedException("Stream does not support reading.");
    if (buffer.empty()) return 0;
    SwitchTo(false);
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    // An error after some bytes still returns those bytes; the failure is raised only when nothing
    // was read.
    if (n == 0 && std::ferror(file_)) {
        std::clearerr(file_);
        throw IOException("Read failed on '" + path_ + "'.");
    }
    return n;
}

void FileStream::Write(std::span<const uint8_t> buffer) {
    CheckOpen();
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    if (buffer.empty()) return;
    SwitchTo(true);
    if (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size()) {
        std::clearerr(file_);
        throw IOException("Write failed on '" + path_ + "'.");
    }
}

void FileStream::Flush() {
    CheckOpen();
    if (std::fflush(file_) != 0) {
        // Saved first, since clearerr or building the message may change errno.
        const int code = errno;
        std::clearerr(file_);
        throw IOException("Could not write to '" + path_ + "': " + std::strerror(code));
    }
}

void FileStream::Close() {
    // A second call finds file_ null and does nothing, and so does the destructor.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace zelkar
