#pragma once
// The registry of the linear readers: every linear read-type flag with the
// adapter that calls its reader, in the fixed order in which the readers see
// each scan line, and the composite of the readers one scan asks for.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanContext;
class ScanLine;
class ReaderHost;

// One unit of reader work: the scan's host and one line.
struct ReaderJob {
    ReaderHost& Host;
    ScanLine& Line;
};

class ReaderPlugin {
public:
    virtual ~ReaderPlugin() = default;
    // The number of results the reader found on the job's line.
    virtual int32_t Decode(ReaderJob& job) = 0;
};

class ReaderRegistration {
public:
    virtual ~ReaderRegistration() = default;
    virtual void Register(ReaderHost& host) const = 0;
};

// The registered readers of one scan, in registration order.
class ReaderComposite : public ReaderPlugin {
public:
    void Add(std::shared_ptr<ReaderPlugin> plugin);
    size_t Count() const { return plugins_.size(); }
    bool Empty() const { return plugins_.empty(); }
    const std::vector<std::shared_ptr<ReaderPlugin>>& Plugins() const { return plugins_; }
    // Every plugin in order on the job; results reach the scan through the
    // line. A reader that fails ends its own attempt on the line only.
    void DecodeAll(ReaderJob& job);
    int32_t Decode(ReaderJob& job) override;

private:
    // The readers a located line of a region still needs: every reader, or
    // those of the symbology group of a checked reading made on an earlier
    // line of the region.
    uint64_t NeededOn(const ScanLine& line) const;
    // Notes the region of a located line whose own runs read a checked
    // reading; needed is NeededOn(line), found before the readers ran (the
    // readers change neither the line's family nor the regions noted).
    void NoteReadings(const ScanLine& line, uint64_t needed);

    std::vector<std::shared_ptr<ReaderPlugin>> plugins_;
    // The read type of each plugin (every type for a plugin of no one type).
    std::vector<uint64_t> types_;
    // Regions (family numbers) read, with the read types still needed there.
    struct ReadRegion {
        int32_t Family = 0;
        uint64_t Needed = 0;
    };
    std::vector<ReadRegion> readRegions_;
    bool walking_ = false;
};

// The readers of one scan with the scan's context and reader settings.
class ReaderHost {
public:
    explicit ReaderHost(ScanContext& context) : context_(&context) {}
    ReaderComposite& Composite() { return composite_; }
    ScanContext& Context() const { return *context_; }
    // Runs every registered reader on the line.
    void DecodeLine(ScanLine& line);

    LinearReaderSettings Settings;

private:
    ReaderComposite composite_;
    ScanContext* context_;
};

// Calls the reader of one read type; stateless.
class ReaderAdapter final : public ReaderPlugin, public ReaderRegistration {
public:
    ReaderAdapter(uint64_t readType, LinearReaderEntry entry) : readType_(readType), entry_(entry) {}
    int32_t Decode(ReaderJob& job) override;
    // Appends a new adapter of the same reader to the host's composite.
    void Register(ReaderHost& host) const override;
    uint64_t ReadType() const { return readType_; }
    LinearReaderEntry Entry() const { return entry_; }

private:
    uint64_t readType_;
    LinearReaderEntry entry_;
};

struct LinearReaderRegistry {
    struct Row {
        uint64_t ReadType;
        std::string_view Reader;  // the reader the adapter calls
        LinearReaderEntry Entry;  // none while the reader is not built
    };
    // The 41 rows in registration order.
    static std::span<const Row> Table();
    // The adapter of a flag, or none.
    static const ReaderAdapter* Find(uint64_t readType);
    // A host whose composite holds, in table order, one adapter for every
    // row whose flag the mask holds.
    static std::shared_ptr<ReaderHost> CreateComposite(uint64_t mask, ScanContext& context);
};

}  // namespace zelkar::recognition
