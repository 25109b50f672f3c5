#pragma once

#include "platform/pixmere/CodecInterfaces.h"

namespace Image {

// Makes CCITT encoders from "Image.CcittServices" with fixed parameters and
// callback (both required: an internal error otherwise). When that object
// is not registered, CreateCodec raises ERR_IMAGE_CCITT_CODEC_NOT_AVAILABLE.
class CCcittEncoderCreator : public ISimpleCodecCreator {
public:
    CCcittEncoderCreator(VObj::CPtr<ICcittParams> params, VObj::CPtr<IProcessingCallback> callback);

    VObj::CPtr<ICodec> CreateCodec() override;

private:
    VObj::CPtr<ICcittParams> m_params;
    VObj::CPtr<IProcessingCallback> m_callback;
};

} // namespace Image
