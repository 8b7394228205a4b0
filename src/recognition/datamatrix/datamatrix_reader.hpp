#pragma once
// The passes of the Data Matrix read stage over one gray image: region
// candidates decoded by grid location (on the image, then on a binarized
// copy), deskewed candidates, and the sub-images proposed by the L-finder
// search. Each pass and each L-finder proposal fails on its own: the results
// found so far stay. A picture of black and white alone is its own binarized
// copy: its passes are made once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/homography_matrix.hpp"
#include "recognition/datamatrix/datamatrix_candidate.hpp"
#include "recognition/datamatrix/datamatrix_deskewer.hpp"
#include "recognition/datamatrix/datamatrix_grid_locator.hpp"
#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/datamatrix_region_finder.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

struct DataMatrixReadSettings {
    uint64_t ReadTypeMask = 0;
    int32_t EngineMode = 0;
    // The GS1 stage formats GS1 element strings (when GS1 Data Matrix is asked).
    bool Gs1Stage = false;
    bool StripFnc1 = false;
    const std::atomic<bool>* Expired = nullptr;
    // When given, every result whose text is an ECC 200 text (finished by
    // FinishText) is noted here, mapped copies included.
    std::vector<std::shared_ptr<const DecodedResult>>* Ecc200Results = nullptr;
};

class DataMatrixReader {
public:
    static constexpr uint64_t kDataMatrix = ReadFlag(BarCodeReadType::DataMatrix);
    static constexpr uint64_t kGs1DataMatrix = ReadFlag(BarCodeReadType::GS1DataMatrix);
    static constexpr int32_t kAttempts = 6;
    // Pictures with a side below this are read enlarged as well.
    static constexpr int32_t kSmallSide = 40;

    explicit DataMatrixReader(const DataMatrixReadSettings& settings) : settings_(settings) {}

    // Appends the results of the passes to results.
    void ReadAll(const GrayImage& gray, ResultLog& results) const;
    // The passes in order: contour, transformed image, deskew, L-finder.
    void ReadPasses(const GrayImage& gray, ResultLog& results) const;

    // Mappings from a sub-image back to the scanned image, applied in order.
    using Mappings = std::vector<const HomographyMatrix*>;
    void ReadContourCandidates(const GrayImage& image, const DataMatrixRegionFinder& finder, ResultLog& results,
                               const Mappings& mappings) const;
    void ReadDeskewedCandidates(const GrayImage& image, const DataMatrixRegionFinder& finder, ResultLog& results,
                                const Mappings& mappings) const;
    // The passes on the binarised copy of the scanned picture. Proposals
    // centred inside a symbol read by this stage (results from index
    // firstOwn on) are passed by: they could only read it again.
    void ReadTransformedImage(const GrayImage& binarized, ResultLog& results, size_t firstOwn) const;
    void ReadWithLFinder(const GrayImage& gray, ResultLog& results, size_t firstOwn) const;

    // `memo`, when given, is shared by the attempts of this candidate, which
    // stop at the first result.
    std::shared_ptr<DecodedResult> DecodeCandidate(const GrayImage& image, const DataMatrixCandidate& candidate,
                                                   int32_t attempt,
                                                   DataMatrixGridLocator::AttemptMemo* memo = nullptr) const;

    // The read type of an ECC 200 text after GS1 formatting and FNC1 handling.
    uint64_t FinishText(std::u16string& text) const;

private:
    // Reads one L-finder proposal (and its refined sub-image, made when the
    // proposal has no region candidate).
    void ReadProposal(const DataMatrixLFinderCandidate& proposal, std::optional<DataMatrixLFinderCandidate>& refined,
                      ResultLog& results) const;
    static void ReleaseLargeStorage();
    std::shared_ptr<DecodedResult> DecodeDeskewed(const std::optional<DeskewedCandidate>& deskewed,
                                                  const DataMatrixCandidate& candidate, int32_t attempt,
                                                  DataMatrixGridLocator::AttemptMemo* memo) const;
    bool Expired() const { return settings_.Expired && settings_.Expired->load(); }
    void NoteEcc200(const std::shared_ptr<DecodedResult>& result) const;
    bool IsNotedEcc200(const DecodedResult* result) const;
    // The finder is built on the image; its read test (if any) already chose
    // the candidates read here.
    void ReadCandidates(const GrayImage& image, const DataMatrixRegionFinder& finder, ResultLog& results,
                        const Mappings& mappings, bool deskewed) const;

    DataMatrixReadSettings settings_;
};

}  // namespace zelkar::recognition
