#pragma once
// The plug-in of a reader family: a read stage derives from PipelineStage
// and overrides Run(ScanContext&). It reads context.Gray, context.ReadTypes
// and context.Options, and appends DecodedResult records to context.Results;
// a failed candidate ends that attempt only, and a failure that leaves Run
// ends that stage only (the engine runs every read stage guarded). The
// family's folder defines the factory that its row of ZELKAR_READ_STAGES
// declares below (e.g. CreateQrReadStage() in recognition/qr/).
//
// A reader includes this header, recognition/core/, symbology/ and util/;
// this header and scan_context.hpp include nothing from a reader folder, the
// engine, the session or the API.

#include <memory>
#include <mutex>

#include "recognition/pipeline/scan_context.hpp"
#include "symbology/symbology_list.hpp"
#include "util/object.hpp"

namespace zelkar::recognition {

class PipelineStage : public Object {
public:
    ~PipelineStage() override { PipelineStage::Dispose(); }
    virtual void Run(ScanContext& context) = 0;
    // The stage to run: the stage itself.
    virtual PipelineStage& Prepare(ScanContext& context);
    virtual void Dispose();

private:
    mutable std::mutex lock_;
    bool disposed_ = false;
};

// The factory of every built read stage, defined in its family's folder.
#define ZELKAR_READ_STAGE_FACTORY(Stage, Place, Built) \
    ZELKAR_SYMBOLOGY_WHEN(Built)(std::shared_ptr<PipelineStage> Create##Stage##ReadStage();)
ZELKAR_READ_STAGES(ZELKAR_READ_STAGE_FACTORY)
#undef ZELKAR_READ_STAGE_FACTORY

}  // namespace zelkar::recognition
