#pragma once
// The Data Matrix read stages of the scan pipeline: the plain stage (Data
// Matrix or GS1 Data Matrix asked) and the GS1 stage, which also formats GS1
// element strings when GS1 Data Matrix is asked. When both run on one scan
// the GS1 stage takes the plain stage's reading of the same gray image and
// finishes its texts again, rather than reading the picture twice.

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
