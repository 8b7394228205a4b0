#pragma once
// The Data Matrix read stages of the scan pipeline: the plain stage (bit 30
// or 31 asked) and the GS1 stage, which also formats GS1 element strings
// when bit 31 is asked.

#include <memory>

#include "recognition/pipeline/read_stage.hpp"

namespace zelkar::recognition {

class DataMatrixReadStage : public PipelineStage {
public:
    void Run(ScanContext& context) override;
    static bool IsRequested(const ScanContext& context);

protected:
    virtual bool FormatsGs1() const { return false; }
};

class Gs1DataMatrixReadStage final : public DataMatrixReadStage {
protected:
    bool FormatsGs1() const override { return true; }
};

}  // namespace zelkar::recognition
