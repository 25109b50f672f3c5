/*
 * Puts off making the CCITT services object until an encoder is asked for, then has it build one
 * from the parameters kept since construction.
 */
#include "export/CcittEncoderCreator.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"

namespace Image {

CCcittEncoderCreator::CCcittEncoderCreator(VObj::CPtr<ICcittParams> params,
                                           VObj::CPtr<IProcessingCallback> callback)
    : m_params(std::move(params)), m_callback(std::move(callback)) {
    // The check reads the members because the arguments have already been moved from.
    VOBJ_VERIFY(m_params != nullptr && m_callback != nullptr);
}

VObj::CPtr<ICodec> CCcittEncoderCreator::CreateCodec() {
    if (!VObj::IsRegisteredClassName(CcittServicesName))
        VObj::GenerateCheck(ERR_IMAGE_CCITT_CODEC_NOT_AVAILABLE);
    return VObj::CreateObject<ICcittServices>(CcittServicesName)
        ->CreateEncoder(*m_params, m_callback);
}

} // namespace Image
