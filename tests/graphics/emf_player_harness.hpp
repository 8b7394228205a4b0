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
    explicit EmfHarness(bool emulateRasterOps = false, const EmfSpec& spec = PixelSpec())
        : document_(std::make_shared<MetafileDocument>(StreamOf(EmfBuilder(spec).Finish()))),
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

// The groups and items of the last text run drawn.
inline TextRun LastRun(EmfHarness& h) {
    TextRun run;
    const auto& clipGroups = h.Root().Children();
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

}  // namespace zelkar::graphics::metafile::testing
