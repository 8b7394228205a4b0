/*
 * Groups scan lines into sources and sets that a reader walks with a cursor, and gathers what
 * those lines report. Each set owns a gray histogram and shares its result lists through a
 * pointer, so collectors made from it write to the same lists. A located set runs a locator
 * callback over an inner set and then takes over the sources found; a row grid builds its own
 * horizontal lines. Cursors start on the first line, so read Current before calling MoveNext.
 */
#include "recognition/linear/scan_sources.hpp"

#include <mutex>

#include "recognition/pipeline/scan_context.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

// ---- ScanSource -----------------------------------------------------------------

ScanSource::ScanSource(Point position, Size size, std::vector<std::shared_ptr<ScanLine>> lines)
    : rectangle_{position.X, position.Y, size.Width, size.Height} {
    lines_.reserve(lines.size());
    for (auto& line : lines) {
        if (!line) ThrowArgumentNull("lines");
        lines_.push_back(std::move(line));
    }
}

std::shared_ptr<ScanSource> ScanSource::ForLocatedLine(std::shared_ptr<LocatedScanLine> line) {
    if (!line) ThrowArgumentNull("line");
    // The corners must be read before the line is moved into the vector below. Both end pixels
    // count: corners at x 10 and 19 give a width of 10.
    const Point position{line->BottomLeft.X, line->TopLeft.Y};
    const Size size{WrappingAdd(WrappingSub(line->BottomRight.X, line->BottomLeft.X), 1),
                    WrappingAdd(WrappingSub(line->BottomLeft.Y, line->TopLeft.Y), 1)};
    return std::make_shared<ScanSource>(position, size, std::vector<std::shared_ptr<ScanLine>>{std::move(line)});
}

const std::shared_ptr<ScanLine>& ScanSource::Current() const {
    if (cursor_ < 0 || static_cast<size_t>(cursor_) >= lines_.size())
        ThrowArgumentOutOfRange("cursor", "The source has no line at its cursor.");
    return lines_[static_cast<size_t>(cursor_)];
}

bool ScanSource::MoveNext() {
    // The cursor stops one past the last line, so further calls keep returning false until Reset.
    if (static_cast<size_t>(cursor_) < lines_.size()) ++cursor_;
    return static_cast<size_t>(cursor_) < lines_.size();
}

// ---- ScanSourceSet --------------------------------------------------------------

ScanSourceSet::ScanSourceSet(ScanContext& context) : ScanSourceSet(context, std::make_shared<ResultsByType>()) {}

ScanSourceSet::ScanSourceSet(ScanContext& context, std::shared_ptr<ResultsByType> results)
    : context_(&context), results_(std::move(results)) {
    if (!results_) ThrowArgumentNull("results");
}

void ScanSourceSet::AddSample(int32_t value) {
    if (value < 0 || value > 255) ThrowArgumentOutOfRange("value", "A gray value lies between 0 and 255.");
    auto& bin = histogram_[static_cast<size_t>(value)];
    bin = WrappingAdd(bin, 1);
}

// ---- LocatedScanSourceSet -------------------------------------------------------

namespace {

std::mutex& LocatorLock() {
    static std::mutex lock;
    return lock;
}

LineLocator& InstalledLocator() {
    static LineLocator locator;
    return locator;
}

}  // namespace

void LocatedScanSourceSet::SetLocator(LineLocator locator) {
    std::lock_guard<std::mutex> guard(LocatorLock());
    InstalledLocator() = std::move(locator);
}

LineLocator LocatedScanSourceSet::GetLocator() {
    std::lock_guard<std::mutex> guard(LocatorLock());
    // Returns a copy made under the lock, so the locator itself runs unlocked and a later
    // SetLocator does not affect a run in progress.
    return InstalledLocator();
}

LocatedScanSourceSet::LocatedScanSourceSet(ScanContext& context) : ScanSourceSet(context) { Locate(GetLocator()); }

LocatedScanSourceSet::LocatedScanSourceSet(ScanContext& context, const LineLocator& locator) : ScanSourceSet(context) {
    Locate(locator);
}

void LocatedScanSourceSet::Locate(const LineLocator& locator) {
    // The inner set shares the result lists but has its own histogram. It is kept as a member
    // because lines hold their sample sink as a plain pointer.
    located_ = std::make_unique<ScanSourceSet>(Context(), Results());
    if (locator) locator(*located_, Context());
    for (const auto& source : located_->Sources()) Sources().push_back(source);
}

// ---- RowGridScanSourceSet -------------------------------------------------------

RowGridScanSourceSet::RowGridScanSourceSet(ScanContext& context, int32_t n) : ScanSourceSet(context) {
    step_ = n >= 1 && n <= 5 ? n : 3;
    const int32_t width = context.Gray ? context.Gray->Width : 0;
    const int32_t height = context.Gray ? context.Gray->Height : 0;
    // The 64-bit counter cannot overflow when the step passes the largest 32-bit height. With n =
    // 7 the step is 3, so a height of 10 gives rows 1, 4 and 7; a height of 0 or 1 gives none.
    for (int64_t y = 1; y < height; y += step_) {
        const auto row = static_cast<int32_t>(y);
        // Each line gets its own collector over the shared lists and this set as its sink, so the
        // set must outlive its lines.
        lines_.push_back(std::make_shared<ScanLine>(0, row, width, row, context, NewCollector(), this));
    }
    cursor_ = 0;
}

const std::shared_ptr<ScanLine>& RowGridScanSourceSet::Current() const {
    if (cursor_ < 0 || static_cast<size_t>(cursor_) >= lines_.size())
        ThrowArgumentOutOfRange("cursor", "The set has no line at its cursor.");
    return lines_[static_cast<size_t>(cursor_)];
}

bool RowGridScanSourceSet::MoveNext() {
    if (cursor_ < 0) return false;
    if (static_cast<size_t>(cursor_) < lines_.size()) ++cursor_;
    return static_cast<size_t>(cursor_) < lines_.size();
}

}  // namespace zelkar::recognition
