#pragma once
// The three decoding engines of the linear readers. Each turns the pixel
// widths of a row into module counts its own way and finds start pattern,
// characters and stop pattern: EanUpcEngine for the guarded EAN/UPC symbols,
// MultiWidthEngine for elements of one to four modules (Code 128, Code 93,
// Code 16K rows, UPC-E), TwoWidthEngine for the narrow/wide symbologies.
//
// The engines keep no state: each decode keeps its module list, values and
// flags in the call, so any number of scans may use them at once.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/symbology_definition.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

class ScanLine;
class EanUpcDefinition;

// A start the engine's own search met: its place, value and modules.
struct StartHit {
    static constexpr size_t kMostModules = 8;
    int64_t At = 0;
    int16_t Value = 0;
    uint8_t Count = 0;
    std::array<int32_t, kMostModules> Modules{};
};

class LinearDecodingEngine {
public:
    virtual ~LinearDecodingEngine() = default;
    LinearDecodingEngine(const LinearDecodingEngine&) = delete;
    LinearDecodingEngine& operator=(const LinearDecodingEngine&) = delete;

    // The last symbol decoded on the runs, or none. A hint above 0 becomes
    // the quality of the result (the score of a candidate).
    virtual std::shared_ptr<DecodedResult> DecodeRow(const ScanLine& line, const LinearSymbologyDefinition& definition,
                                             std::span<const int32_t> runs, float hint) const;
    // The pattern of the kind at the index: its module counts and value.
    // A kind the engine does not handle is an invalid-operation failure.
    virtual bool MatchPatternAt(std::span<const int32_t> runs, int64_t index,
                                const LinearSymbologyDefinition& definition, int32_t kind,
                                std::vector<int32_t>& modules, int16_t& value) const = 0;
    // How well the module counts fit the runs first..last, in percent.
    virtual float Quality(const LinearSymbologyDefinition& definition, std::span<const int32_t> runs, int64_t first,
                          int64_t last, std::span<const int32_t> modules) const;
    // Whether the run at q is quiet enough beside the start (kind 0) or stop
    // (kind 5) pattern first..last.
    virtual bool QuietZoneOk(std::span<const int32_t> runs, int64_t first, int64_t last, int64_t q,
                             const LinearSymbologyDefinition& definition, int32_t kind) const;
    // Read types whose rows get candidates on located lines.
    virtual uint64_t CandidateMask() const = 0;
    // The first index at or after from where a start pattern matches, or -1.
    virtual int64_t FindStart(std::span<const int32_t> runs, int64_t from,
                              const LinearSymbologyDefinition& definition) const;
    // Every start the engine's own search meets in the runs, in order, as
    // DecodeRow's search meets them before its quiet-zone test takes one (a
    // start reads its own runs only). False, with no hits, when the engine
    // leaves the definition to the place-by-place search.
    bool CollectStarts(std::span<const int32_t> runs, const LinearSymbologyDefinition& definition,
                       std::vector<StartHit>& hits) const;
    // DecodeRow with the starts CollectStarts found (by this engine or
    // another) under a definition whose search meets the starts this
    // engine's search meets under this one, in these runs or in a part of
    // them from their first run that holds every start DecodeRow's search
    // reads.
    std::shared_ptr<DecodedResult> DecodeRowWithStarts(const ScanLine& line,
                                                       const LinearSymbologyDefinition& definition,
                                                       std::span<const int32_t> runs, float hint,
                                                       std::span<const StartHit> hits) const;

    // The module width of n widths: the mean of the narrowest ones that lie
    // within 20 percent of each other, up to keyMax of them.
    static float EstimateModule(std::span<const int32_t> widths, int32_t keyMax, int32_t keyMin);
    // Whole modules of a width at module estimate m: the nearest count, an
    // exact half going down.
    static int32_t RoundToModules(float width, float m) {
        if (!(m > 0) || !(width > 0)) return 0;
        // Far beyond any pattern element the subtraction below would stall.
        if (width > m * 1000.0f) return SaturatingCast<int32_t>(std::nearbyint(width / m));
        float q = width;
        int32_t k = 0;
        while (q > m) {
            q -= m;
            ++k;
        }
        if (std::fabs(q - m) < 0.5f * m) ++k;
        return k;
    }
    // (1 - sum |R_i - modules_i * W / M| / W) * 100 over the common length.
    static float FitQuality(std::span<const int32_t> runs, std::span<const int32_t> modules);

protected:
    LinearDecodingEngine() = default;

    // Per-call state of one DecodeRow.
    struct Call {
        const ScanLine& line;
        const LinearSymbologyDefinition& definition;
        std::span<const int32_t> runs;
        float hint;
        bool clean = true;  // no recovery jump used in this call
    };
    // Step from the start at n over characters to the stop; the result, with
    // n moved past it, or none.
    virtual std::shared_ptr<DecodedResult> DecodeSymbol(Call& call, int64_t& n, int16_t startValue,
                                                        std::vector<int32_t>& modules) const;
    // Another chance for the stop where neither character nor stop matched.
    virtual bool RecoverStop(Call& call, int64_t& c, int16_t startValue, const std::u16string& values,
                             std::vector<int32_t>& stopModules, int16_t& stopValue) const;
    // The stop at c: quiet zone test, then the result.
    std::shared_ptr<DecodedResult> FinishSymbol(Call& call, int64_t& n, int64_t c, int16_t startValue,
                                                int16_t stopValue, const std::u16string& values,
                                                std::vector<int32_t>& modules,
                                                std::span<const int32_t> stopModules) const;
    // Fills what the engine records beside text and elements.
    virtual void Annotate(const Call& call, DecodedResult& result) const;
    // Whether DecodeRow takes a start of the value at a place (its quiet
    // zone holds, or the place ends the decode); none takes every start.
    struct StartCheck {
        bool (*Takes)(const void* context, int64_t at, int16_t value) = nullptr;
        const void* Context = nullptr;
        bool operator()(int64_t at, int16_t value) const { return !Takes || Takes(Context, at, value); }
    };
    // DecodeRow's start search: the first place from on where FindStart over
    // starts (the first runs, where a whole symbol can begin) finds a start
    // that take takes, with the start's modules and value as MatchPatternAt
    // reads them in runs there. A start not taken sends the search on from
    // the next place, as FindStart from there would. The engine's own search
    // (SearchStartFor) answers first; the place-by-place search serves the
    // engines and definitions it leaves to it.
    // Given hits (CollectStarts over runs), the search walks them instead.
    int64_t NextStart(std::span<const int32_t> starts, std::span<const int32_t> runs, int64_t from,
                      const LinearSymbologyDefinition& definition, std::vector<int32_t>& modules, int16_t& value,
                      const StartCheck& take, const std::span<const StartHit>* hits = nullptr) const;
    // What SearchStartFor answers for a search it leaves to FindStart.
    static constexpr int64_t kPlainSearch = -2;
    // NextStart by the engine's own search over starts, which keeps the
    // start's modules and value (a start reads its own runs only: its match
    // in starts is its match in the whole row): the place or -1, or
    // kPlainSearch. None of its own by default.
    virtual int64_t SearchStartFor(std::span<const int32_t>, int64_t, const LinearSymbologyDefinition&,
                                   std::vector<int32_t>&, int16_t&, const StartCheck&) const {
        return kPlainSearch;
    }
    // Whether SearchStartFor has written a start's modules when it asks the
    // check about it (CollectStarts keeps them from there); engines that
    // write them only after the check is passed collect no starts.
    virtual bool ModulesBeforeCheck() const { return false; }

private:
    // DecodeRow, its start search walking the hits when given.
    std::shared_ptr<DecodedResult> DecodeRowFrom(const ScanLine& line, const LinearSymbologyDefinition& definition,
                                                 std::span<const int32_t> runs, float hint,
                                                 const std::span<const StartHit>* hits) const;
};

class EanUpcEngine final : public LinearDecodingEngine {
public:
    static const EanUpcEngine& Instance();
    bool MatchPatternAt(std::span<const int32_t> runs, int64_t index, const LinearSymbologyDefinition& definition,
                        int32_t kind, std::vector<int32_t>& modules, int16_t& value) const override;
    // The start patterns read once for the whole search, as MultiWidthEngine's.
    int64_t FindStart(std::span<const int32_t> runs, int64_t from,
                      const LinearSymbologyDefinition& definition) const override;
    uint64_t CandidateMask() const override {
        using R = BarCodeReadType;
        return ReadFlags({R::EAN8, R::EAN13, R::UPCA, R::ISBN, R::ISSN, R::ISMN});
    }

protected:
    std::shared_ptr<DecodedResult> DecodeSymbol(Call& call, int64_t& n, int16_t startValue,
                                                std::vector<int32_t>& modules) const override;
    // FindStart with the start's modules and value kept.
    int64_t SearchStartFor(std::span<const int32_t> runs, int64_t from, const LinearSymbologyDefinition& definition,
                           std::vector<int32_t>& modules, int16_t& value, const StartCheck& take) const override;
    bool ModulesBeforeCheck() const override { return true; }

private:
    EanUpcEngine() = default;
};

class MultiWidthEngine : public LinearDecodingEngine {
public:
    static const MultiWidthEngine& Instance();
    bool MatchPatternAt(std::span<const int32_t> runs, int64_t index, const LinearSymbologyDefinition& definition,
                        int32_t kind, std::vector<int32_t>& modules, int16_t& value) const override;
    // The definition read once for the whole search; a window is given up
    // at its first element that no start pattern holds at that place.
    int64_t FindStart(std::span<const int32_t> runs, int64_t from,
                      const LinearSymbologyDefinition& definition) const override;
    uint64_t CandidateMask() const override {
        using R = BarCodeReadType;
        return ReadFlags({R::Code93Standard, R::Code93Extended, R::Code128, R::GS1Code128, R::EAN14, R::SCC14,
                          R::SSCC18, R::UPCE, R::AustralianPosteParcel, R::SwissPostParcel});
    }

protected:
    bool RecoverStop(Call& call, int64_t& c, int16_t startValue, const std::u16string& values,
                     std::vector<int32_t>& stopModules, int16_t& stopValue) const override;
    void Annotate(const Call& call, DecodedResult& result) const override;
    // The start search below, the start's modules and value kept.
    int64_t SearchStartFor(std::span<const int32_t> starts, int64_t from, const LinearSymbologyDefinition& definition,
                           std::vector<int32_t>& modules, int16_t& value, const StartCheck& take) const override;

    MultiWidthEngine() = default;

private:
    // FindStart with the start's modules and value, or -1 when the
    // definition is one FindStart leaves to the plain search.
    int64_t SearchStart(std::span<const int32_t> runs, int64_t from, const LinearSymbologyDefinition& definition,
                        std::vector<int32_t>* modules, int16_t* value, bool& plain, const StartCheck& take) const;
};

class TwoWidthEngine final : public LinearDecodingEngine {
public:
    static const TwoWidthEngine& Instance();
    bool MatchPatternAt(std::span<const int32_t> runs, int64_t index, const LinearSymbologyDefinition& definition,
                        int32_t kind, std::vector<int32_t>& modules, int16_t& value) const override;
    // The better of the modules as read and with the wide widths 2 and 3
    // exchanged; never below 0.
    float Quality(const LinearSymbologyDefinition& definition, std::span<const int32_t> runs, int64_t first,
                  int64_t last, std::span<const int32_t> modules) const override;
    bool QuietZoneOk(std::span<const int32_t> runs, int64_t first, int64_t last, int64_t q,
                     const LinearSymbologyDefinition& definition, int32_t kind) const override;
    // The definition read once for the whole search.
    int64_t FindStart(std::span<const int32_t> runs, int64_t from,
                      const LinearSymbologyDefinition& definition) const override;
    uint64_t CandidateMask() const override {
        using R = BarCodeReadType;
        return ReadFlagRange(R::Codabar, R::Code39Extended) | ReadFlagRange(R::Standard2of5, R::MSI);
    }

    // Interleaved 2 of 5 and its forms: a character holds two digits.
    static bool IsInterleaved(uint64_t readType);
    // The 2 of 5 definitions, whose wide-to-narrow bounds allow for the
    // rounding of their few pixels a module.
    static bool IsTwoOfFive(uint64_t readType);
    // Whether wide / narrow lies within the bounds; with slack, within them
    // when either mean may be half a pixel off.
    static bool RatioWithin(float wide, float narrow, float rmin, float rmax, bool slack);

protected:
    // FindStart with the start's modules (as long as the start) and value kept.
    int64_t SearchStartFor(std::span<const int32_t> runs, int64_t from, const LinearSymbologyDefinition& definition,
                           std::vector<int32_t>& modules, int16_t& value, const StartCheck& take) const override;
    bool ModulesBeforeCheck() const override { return true; }

private:
    TwoWidthEngine() = default;
};

}  // namespace zelkar::recognition
