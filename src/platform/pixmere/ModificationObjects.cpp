/*
 * Holds the setters that check their arguments, each test standing before the store, and the
 * access to a document mode's regions by index.
 */
#include "platform/pixmere/ModificationObjects.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"

namespace Image {

void CImageModification::SetScale(CRational scale) {
    if (scale.Numerator <= 0 || scale.Denominator <= 0)
        VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
    m_scale = scale;
}

void CCreateDocumentMode::SetRotation(int32_t degrees) {
    // Any multiple of 90 passes and is stored as given: -90 stays -90 and 450 stays 450, so
    // readers must reduce it themselves.
    if (degrees % 90 != 0)
        VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
    m_rotation = degrees;
}

void CCreateDocumentMode::SetResolution(int32_t x, int32_t y) {
    // Zero is refused, so the initial 0 cannot be set again.
    if (x <= 0 || y <= 0 || x > 65535 || y > 65535)
        VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
    m_xres = x;
    m_yres = y;
}

VObj::CPtr<IRegion> CCreateDocumentMode::GetRegion(int32_t index) const {
    VOBJ_VERIFY(index >= 0 && index < GetRegionCount());
    return m_regions[static_cast<size_t>(index)];
}

void CCreateDocumentMode::AddRegion(const VObj::CPtr<IRegion>& region) {
    VOBJ_VERIFY(region != nullptr);
    m_regions.push_back(region);
}

} // namespace Image
