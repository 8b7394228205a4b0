#pragma once
// One EMF record player over a hand-built EMF header, fed record by record,
// so that tests look at its device-context state and output in between.

#include <memory>
#include <vector>

#include "graphics/font.hpp"
#include "graphics/metafile/emf_record_player.hpp"
#include "metafile_builders.hpp"

namespace zelkar::graphics::metafile::testing {

inline std::shared_ptr<TypefaceSource> InstalledFonts() {
    return std::shared_ptr<TypefaceSource>(&FontSystem::Instance(), [](TypefaceSource*) {});
}

// Device 1000 x 1000 pixels over 1000 x 1000 millimetres: bounds (0, 0, 100, 50).
inline EmfSpec PixelSpec() {
    EmfSpec s;
    s.pixelsX = s.pixelsY = 1000;
    s.millimetresX = s.millimetresY = 1000;
    s.micrometresX = s.micrometresY = 1000000;
    s.frameRight = 9900;
    s.frameBottom = 4900;
    return s;
}

class EmfHarness {
public:
    explicit EmfHarness(bool emulateRasterOps = false, const EmfSpec& header = PixelSpec())
        : document_(std::make_shared<MetafileDocument>(StreamOf(EmfBuilder(header).Finish()))),
          player_(document_, emulateRasterOps, InstalledFonts()) {}

    // Plays one record made of the fields (or of raw bytes after its header).
    EmfHarness& Play(int32_t type, const Fields& fields = {}) { return PlayBytes(EmfRecord(type, fields)); }
    EmfHarness& PlayBytes(const Bytes& record) {
        ByteCursor r(record);
        r.Seek(8);
        player_.Play(static_cast<int32_t>(record[0] | (record[1] << 8) | (record[2] << 16) | (record[3] << 24)), r);
        return *this;
    }

    EmfRecordPlayer& Player() { return player_; }
    DeviceContextState& State() { return player_.State(); }
    GroupItem& Root() { return *player_.GetRootGroup(); }
    bool Unsupported() const { return player_.Unsupported(); }
    const MetafileDocument& Document() const { return *document_; }

private:
    std::shared_ptr<MetafileDocument> document_;
    EmfRecordPlayer player_;
};

// One EMRTEXT structure; no spacing means offDx 0.
struct EmrText {
    int32_t x = 0, y = 0;
    std::u16string text;
    int32_t options = 0;
    std::vector<int32_t> dx;  // none: offDx 0
};

// EMR_EXTTEXTOUTW (or EMR_POLYTEXTOUTW of several): the structures, then the
// strings and spacing arrays they point at.
inline Fields TextRecord(const std::vector<EmrText>& texts, bool poly) {
    const uint32_t fixed = 8 + 16 + 4 + 4 + 4 + (poly ? 4 : 0);
    uint32_t data = fixed + 40 * static_cast<uint32_t>(texts.size());
    Fields f;
    f.RectL(0, 0, 0, 0).I32(GraphicsMode::kCompatible).F32(1).F32(1);
    if (poly) f.I32(static_cast<int32_t>(texts.size()));
    Fields tail;
    for (const EmrText& t : texts) {
        const uint32_t offString = data + static_cast<uint32_t>(tail.Data().size());
        tail.Utf16(t.text).Pad4();
        const uint32_t offDx = t.dx.empty() ? 0 : data + static_cast<uint32_t>(tail.Data().size());
        tail.I32s(t.dx);
        f.I32(t.x).I32(t.y).U32(static_cast<uint32_t>(t.text.size())).U32(offString).U32(static_cast<uint32_t>(t.options));
        f.RectL(0, 0, 100, 100).U32(offDx);
    }
    return f.Raw(tail.Data());
}

inline const Dib32 kRedGreen{2, 1, {0xFFFF0000u, 0xFF00FF00u}};

// EMR_STRETCHDIBITS of the DIB onto (x, y, w, h).
inline Fields StretchDiBits(const Dib32& dib, int32_t rop, int32_t x, int32_t y, int32_t w, int32_t h, bool bits = true) {
    // Header, bounds, six positions and sizes, four bitmap fields, usage, rop, destination size.
    const uint32_t offBmi = 8 + 16 + 24 + 16 + 4 + 4 + 8;
    const Bytes header = dib.Header();
    const Bytes data = bits ? dib.Bits() : Bytes{};
    Fields f;
    f.RectL(0, 0, 0, 0).I32(x).I32(y).I32(0).I32(0).I32(dib.width).I32(dib.height);
    f.U32(offBmi).U32(static_cast<uint32_t>(header.size())).U32(offBmi + static_cast<uint32_t>(header.size()));
    f.U32(static_cast<uint32_t>(data.size())).U32(0).I32(rop).I32(w).I32(h);
    return f.Raw(header).Raw(data);
}

// The items under a group in drawing order, groups left out.
inline std::vector<DrawingItem*> Leaves(const GroupItem& group) {
    std::vector<DrawingItem*> out;
    for (const auto& child : group.Children()) {
        if (auto* g = dynamic_cast<GroupItem*>(child.get())) {
            const auto inner = Leaves(*g);
            out.insert(out.end(), inner.begin(), inner.end());
        } else {
            out.push_back(child.get());
        }
    }
    return out;
}

template <class Item>
std::vector<Item*> LeavesOf(const GroupItem& group) {
    std::vector<Item*> out;
    for (DrawingItem* item : Leaves(group)) {
        if (auto* typed = dynamic_cast<Item*>(item)) out.push_back(typed);
    }
    return out;
}

struct TextRun {
    GroupItem* outer = nullptr;
    GroupItem* inner = nullptr;
    std::vector<TextItem*> glyphs;
    std::vector<PathItem*> background;
};

// The groups and items of the last text run drawn under the root group.
inline TextRun LastRun(GroupItem& root) {
    TextRun run;
    const auto& clipGroups = root.Children();
    if (clipGroups.empty()) return run;
    const auto& clipGroup = dynamic_cast<GroupItem&>(*clipGroups.back());
    run.outer = dynamic_cast<GroupItem*>(clipGroup.Children().back().get());
    if (!run.outer || run.outer->Children().empty()) return run;
    run.inner = dynamic_cast<GroupItem*>(run.outer->Children()[0].get());
    for (const auto& child : run.inner->Children()) {
        if (auto* t = dynamic_cast<TextItem*>(child.get())) run.glyphs.push_back(t);
        if (auto* p = dynamic_cast<PathItem*>(child.get())) run.background.push_back(p);
    }
    return run;
}

inline TextRun LastRun(EmfHarness& h) { return LastRun(h.Root()); }

}  // namespace zelkar::graphics::metafile::testing
