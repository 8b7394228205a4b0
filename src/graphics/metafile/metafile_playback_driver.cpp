/*
 * Turns a metafile playback into a group, or into null plus a failed context when something
 * throws, and walks EMF records for the players that share the loop. Execute stores the two
 * switches and calls Run; the driver's Run then goes through Prepare, PlayRecord for the records
 * in file order, GetResult and finally Release. The current record travels from the loop to
 * PlayRecord in header_ and reader_, so RecordBytes is meaningful only after the loop has filled
 * them.
 */
#include "graphics/metafile/metafile_playback_driver.hpp"

#include <algorithm>
#include <exception>

#include "graphics/metafile/emf_record_player.hpp"
#include "util/encoding.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

MetafilePlayer::MetafilePlayer(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document)
    : context_(std::move(context)), document_(std::move(document)) {
    if (!context_) ThrowArgumentNull("context");
    if (!document_) ThrowArgumentNull("document");
}

std::shared_ptr<GroupItem> MetafilePlayer::Execute(bool stopOnUnsupported, bool emulateRasterOps) {
    stopOnUnsupported_ = stopOnUnsupported;
    emulateRasterOps_ = emulateRasterOps;
    try {
        return Run();
    } catch (const std::exception&) {
        context_->MarkFailed();
        return nullptr;
    }
}

std::shared_ptr<GroupItem> MetafilePlaybackDriver::Run() {
    const std::span<const uint8_t> data = document_->Data();
    const uint64_t length = data.size();
    reader_ = ByteCursor(data);
    CodePageEncodings::GetWindows1252();

    // Declared ahead of Prepare so that Release also runs when Prepare or a record throws. On the
    // normal path the returned group is built before this destructor runs, so Release may drop the
    // player.
    struct Releaser {
        MetafilePlaybackDriver& driver;
        ~Releaser() { driver.Release(); }
    } releaser{*this};

    Prepare();
    uint64_t position = document_->HeaderEnd();
    for (;;) {
        if (position >= length) break;
        // Tested before each record, the first included; stopping here still returns what was
        // played so far.
        if (context_->Failed() && stopOnUnsupported_) break;
        if (length - position < 8) break;
        reader_.Seek(static_cast<size_t>(position));
        header_.start = position;
        header_.type = reader_.I32LE();
        header_.size = reader_.U32LE();
        // Added in 64 bits, so a huge size cannot wrap around to an earlier position.
        header_.end = position + header_.size;
        // A smaller size would not get past its own header, and 0 would repeat the same record
        // forever.
        if (header_.size < 8) break;
        if (header_.type == 0 || header_.type == EmfRecordType::kEof) break;
        PlayRecord();
        position = header_.end;
    }
    return GetResult();
}

// With 100 bytes of data, a record at 80 stating 64 bytes gives a 20-byte cursor standing at 8;
// its end of 144 then stops the loop.
ByteCursor MetafilePlaybackDriver::RecordBytes() const {
    const uint64_t available = reader_.Size() - header_.start;
    ByteCursor record = reader_.Sub(static_cast<size_t>(header_.start),
                                    static_cast<size_t>(std::min<uint64_t>(header_.size, available)));
    record.Seek(8);
    return record;
}

EmfPlaybackDriver::~EmfPlaybackDriver() = default;

void EmfPlaybackDriver::Prepare() {
    player_ = std::make_unique<EmfRecordPlayer>(document_, emulateRasterOps_, context_->Typefaces());
}

void EmfPlaybackDriver::PlayRecord() {
    ByteCursor record = RecordBytes();
    player_->Play(header_.type, record);
    if (player_->Unsupported()) context_->MarkFailed();
}

std::shared_ptr<GroupItem> EmfPlaybackDriver::GetResult() { return player_->GetRootGroup(); }

void EmfPlaybackDriver::Release() {
    // The player is still null when Prepare failed.
    if (player_) player_->Dispose();
    player_.reset();
}

std::shared_ptr<GroupItem> UnavailablePlayer::Run() {
    throw NotSupportedException(what_ + " cannot be played.");
}

}  // namespace zelkar::graphics::metafile
