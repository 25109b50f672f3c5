#include "platform/pixmere/ImagingObjects.h"

#include "platform/pixmere/CcittCodecs.h"
#include "platform/pixmere/ImageServices.h"
#include "platform/pixmere/LibraryMessages.h"
#include "platform/pixmere/ModificationObjects.h"
#include "platform/veltobj/Object.h"

namespace Image {

namespace {

class CExtensionsManager : public IExtensionsManager {
public:
    void Initialize() override { InstallLibraryMessageHandlers(); }
};

template <typename T>
VObj::CPtr<VObj::IObject> Create() {
    return VObj::MakeObject<T>();
}

struct CRegistration {
    std::string_view Name;
    VObj::TCreateObjectFunction Function;
};

const CRegistration Registrations[] = {
    {ImageServicesName, Create<CImageServices>},
    {ImageTransformationServicesName, Create<CImageTransformationServices>},
    {ImageModificationName, Create<CImageModification>},
    {CreateDocumentModeName, Create<CCreateDocumentMode>},
    {RegionName, Create<CRegion>},
    {ExtensionsManagerName, Create<CExtensionsManager>},
    {CcittParamsName, Create<CCcittParams>},
    {CcittServicesName, Create<CCcittServices>},
    {ZipServicesName, Create<CZipServices>},
};

} // namespace

void RegisterImagingObjects() {
    InstallLibraryMessageHandlers();
    for (const CRegistration& r : Registrations)
        VObj::RegisterCreateObjectFunction(r.Function, r.Name);
}

void UnregisterImagingObjects() {
    for (const CRegistration& r : Registrations)
        VObj::UnregisterCreateObjectFunction(r.Name);
}

} // namespace Image
