/*
 * Keeps one process-wide set of player factories behind a mutex. Get returns a copy made under the
 * lock, so a caller runs its factories with the lock released and a later Set does not change
 * them.
 */
#include "graphics/metafile/metafile_player_factories.hpp"

#include <mutex>

#include "graphics/metafile/metafile_playback_driver.hpp"

namespace zelkar::graphics::metafile {

namespace {

struct Slot {
    std::mutex lock;
    MetafilePlayerFactories factories;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

MetafilePlayerFactories MetafilePlayerFactories::Get() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    return slot.factories;
}

void MetafilePlayerFactories::Set(MetafilePlayerFactories factories) {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.factories = std::move(factories);
}

}  // namespace zelkar::graphics::metafile
