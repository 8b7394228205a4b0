#pragma once
// The player base of every conversion, with the failure-catching Execute,
// and the record loop shared by the EMF-based players.

#include <cstdint>
#include <memory>

#include "graphics/display_list.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/emf_record_player.hpp"
#include "graphics/metafile/metafile_document.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class MetafilePlayer {
public:
    MetafilePlayer(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document);
    virtual ~MetafilePlayer() = default;
    MetafilePlayer(const MetafilePlayer&) = delete;
    MetafilePlayer& operator=(const MetafilePlayer&) = delete;

    // Runs the playback; any failure inside sets the context's failed flag
    // and gives null.
    std::shared_ptr<GroupItem> Execute(bool stopOnUnsupported, bool emulateRasterOps);

    ConversionContext& Context() const { return *context_; }
    MetafileDocument& Document() const { return *document_; }
    bool StopOnUnsupported() const { return stopOnUnsupported_; }
    bool EmulateRasterOps() const { return emulateRasterOps_; }

protected:
    virtual std::shared_ptr<GroupItem> Run() = 0;

    std::shared_ptr<ConversionContext> context_;
    std::shared_ptr<MetafileDocument> document_;
    bool stopOnUnsupported_ = false;
    bool emulateRasterOps_ = false;
};

// The 8 bytes that open every EMF record.
struct EmfRecordHeader {
    uint64_t start = 0;
    int32_t type = 0;
    uint32_t size = 0;
    // start + size; may lie past the data.
    uint64_t end = 0;
};

struct EmfRecordType {
    static constexpr int32_t kHeader = 1;
    static constexpr int32_t kEof = 14;
    static constexpr int32_t kComment = 70;
};

class MetafilePlaybackDriver : public MetafilePlayer {
public:
    using MetafilePlayer::MetafilePlayer;

    const EmfRecordHeader& RecordHeader() const { return header_; }
    // Over the whole metafile; during PlayRecord it stands just behind the
    // record header.
    ByteCursor& Reader() { return reader_; }
    // During PlayRecord: the current record's bytes (the header included, cut
    // at the end of the data), standing behind the header.
    ByteCursor RecordBytes() const;

protected:
    std::shared_ptr<GroupItem> Run() final;
    virtual void Prepare() = 0;
    virtual void PlayRecord() = 0;
    virtual std::shared_ptr<GroupItem> GetResult() = 0;
    // Releases the kind state; runs also when the playback fails.
    virtual void Release() {}

    EmfRecordHeader header_;
    ByteCursor reader_;
};

// Plays plain EMF records.
class EmfPlaybackDriver final : public MetafilePlaybackDriver {
public:
    using MetafilePlaybackDriver::MetafilePlaybackDriver;
    ~EmfPlaybackDriver() override;

protected:
    void Prepare() override;
    void PlayRecord() override;
    std::shared_ptr<GroupItem> GetResult() override;
    void Release() override;

private:
    std::unique_ptr<EmfRecordPlayer> player_;
};

// A player whose records cannot be played here: every run fails.
class UnavailablePlayer final : public MetafilePlayer {
public:
    UnavailablePlayer(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document,
                      std::string what)
        : MetafilePlayer(std::move(context), std::move(document)), what_(std::move(what)) {}

protected:
    std::shared_ptr<GroupItem> Run() override;

private:
    std::string what_;
};

}  // namespace zelkar::graphics::metafile
