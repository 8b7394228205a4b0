/*
 * Plays the opening records of a WMF without drawing and joins the parts of an EMF held in its
 * comment escapes. Extract runs the loop on a context of its own, PlayRecord appends one part per
 * matching record, and the bytes are handed out when the last part has made the EMF complete.
 */
#include "graphics/metafile/embedded_emf_extractor.hpp"

#include "graphics/metafile/emf_record_reader.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr int16_t kMfComment = 15;
constexpr int32_t kWmfcIdentifier = 0x43464D57;  // "WMFC"
constexpr int32_t kEmfCommentType = 1;
constexpr int32_t kEmfCommentVersion = 0x00010000;

}  // namespace

std::optional<std::vector<uint8_t>> EmbeddedEmfExtractor::Extract(std::shared_ptr<MetafileDocument> document) {
    EmbeddedEmfExtractor extractor(std::make_shared<ConversionContext>(), std::move(document));
    extractor.Execute(false, true);
    if (!extractor.complete_ || extractor.bytes_.empty() || extractor.Context().Failed()) return std::nullopt;
    return std::move(extractor.bytes_);
}

std::shared_ptr<GroupItem> EmbeddedEmfExtractor::Run() {
    PlayRecords();
    return nullptr;
}

bool EmbeddedEmfExtractor::PlayRecord(const WmfRecordHeader& header, ByteCursor& r) {
    if (header.function != WmfFunction::kEscape) return false;
    if (r.I16LE() != kMfComment) return false;
    r.U16LE();  // byte count
    // The operands are read from left to right, so their order must follow the record.
    if (r.I32LE() != kWmfcIdentifier || r.I32LE() != kEmfCommentType || r.I32LE() != kEmfCommentVersion) {
        return false;
    }
    r.U16LE();  // checksum
    r.I32LE();  // flags
    const int32_t recordCount = r.I32LE();
    const int32_t currentSize = r.I32LE();
    const int32_t remaining = r.I32LE();
    const int32_t totalSize = r.I32LE();
    const std::span<const uint8_t> part = r.Bytes(EmfRecordReader::CheckedCount(r, currentSize, 1));
    bytes_.insert(bytes_.end(), part.begin(), part.end());
    ++collected_;
    const int64_t length = static_cast<int64_t>(bytes_.size());
    // Byte total, remaining count and number of parts must all agree: parts of 8000 and 2000 bytes
    // complete a total of 10000 if the second is also the last of two declared records and leaves
    // 0 remaining.
    complete_ = length == totalSize && remaining == 0 && recordCount == collected_;
    return length < totalSize;
}

}  // namespace zelkar::graphics::metafile
