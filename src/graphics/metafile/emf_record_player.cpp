#include "graphics/metafile/emf_record_player.hpp"

#include "graphics/metafile/emf_record_reader.hpp"

namespace zelkar::graphics::metafile {

EmfRecordPlayer::EmfRecordPlayer(std::shared_ptr<MetafileDocument> document, ByteCursor& reader,
                                 bool emulateRasterOps, std::shared_ptr<TypefaceSource> typefaces)
    : document_(std::move(document)),
      reader_(reader),
      emulateRasterOps_(emulateRasterOps),
      typefaces_(std::move(typefaces)),
      mapping_(document_->CreateMappingState()),
      root_(std::make_shared<GroupItem>()) {}

void EmfRecordPlayer::Play(int32_t type) {
    using namespace EmfRecordReader;
    MapModeState& m = *mapping_;
    switch (type) {
        case 9: {  // EMR_SETWINDOWEXTEX
            const SizeF s = ReadSizeL(reader_);
            m.SetWindowExt(s.Width, s.Height);
            break;
        }
        case 10:  // EMR_SETWINDOWORGEX
            m.windowOrigin = ReadPointL(reader_);
            m.NotifyTransformChanged();
            break;
        case 11: {  // EMR_SETVIEWPORTEXTEX
            const SizeF s = ReadSizeL(reader_);
            m.SetViewportExt(s.Width, s.Height);
            break;
        }
        case 12:  // EMR_SETVIEWPORTORGEX
            m.viewportOrigin = ReadPointL(reader_);
            m.NotifyTransformChanged();
            break;
        case 17:  // EMR_SETMAPMODE
            m.SetMapMode(reader_.I32LE());
            break;
        case 31:  // EMR_SCALEVIEWPORTEXTEX
            m.ScaleViewportExt(ReadExtentScale(reader_));
            break;
        case 32: {  // EMR_SCALEWINDOWEXTEX
            const PointF e = ReadExtentScale(reader_).Apply(m.windowExtent.X, m.windowExtent.Y);
            m.SetWindowExt(e.X, e.Y);
            break;
        }
        case 35:  // EMR_SETWORLDTRANSFORM
            m.ModifyWorldTransform(ReadXForm(reader_), WorldTransformMode::kSet);
            break;
        case 36: {  // EMR_MODIFYWORLDTRANSFORM
            const AffineMatrix x = ReadXForm(reader_);
            m.ModifyWorldTransform(x, reader_.I32LE());
            break;
        }
        case 41:   // EMR_ANGLEARC
        case 53:   // EMR_EXTFLOODFILL
        case 78:   // EMR_MASKBLT
        case 79:   // EMR_PLGBLT
        case 80:   // EMR_SETDIBITSTODEVICE
        case 116:  // EMR_TRANSPARENTBLT
            unsupported_ = true;
            break;
        default: break;
    }
}

}  // namespace zelkar::graphics::metafile
