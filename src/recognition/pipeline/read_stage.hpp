#pragma once
// The plug-in of a reader family: a read stage derives from PipelineStage
// and overrides Run(ScanContext&). It reads context.Gray, context.ReadTypes
// and context.Options, and appends DecodedResult records to context.Results;
// a failed candidate ends that attempt only. The family's folder exposes one
// factory function (e.g. CreateQrReadStage() in recognition/qr/), which the
// stage factory (stage_factory.cpp) maps to the family's StageKind.
//
// A reader includes this header, recognition/core/, symbology/ and util/;
// this header and scan_context.hpp include nothing from a reader folder, the
// engine, the session or the API.

#include <mutex>

#include "recognition/pipeline/scan_context.hpp"
#include "util/object.hpp"

namespace zelkar::recognition {

class PipelineStage : public Object {
public:
    ~PipelineStage() override { PipelineStage::Dispose(); }
    virtual void Run(ScanContext& context) = 0;
    // The stage to run: the stage itself.
    virtual PipelineStage& Prepare(ScanContext& context);
    virtual void Dispose();
    bool IsDisposed() const;

private:
    mutable std::mutex lock_;
    bool disposed_ = false;
};

}  // namespace zelkar::recognition
