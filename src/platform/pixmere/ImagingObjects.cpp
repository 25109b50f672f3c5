/*
 * Ties each imaging object's public name to the function that makes it, in one table handed to the
 * object factory. Registration installs the library message handlers before it passes the table
 * on, so messages are already routed when the first of these objects can be made. Unregistering
 * gives the factory the same table and leaves the handlers in place.
 */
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
    // Repeats a step that registration has already done; this does no harm, as the installation
    // runs once per process.
    void Initialize() override { InstallLibraryMessageHandlers(); }
};

const VObj::CObjectRegistration Registrations[] = {
    {ImageServicesName, VObj::MakeObjectOf<CImageServices>},
    {ImageTransformationServicesName, VObj::MakeObjectOf<CImageTransformationServices>},
    {ImageModificationName, VObj::MakeObjectOf<CImageModification>},
    {CreateDocumentModeName, VObj::MakeObjectOf<CCreateDocumentMode>},
    {RegionName, VObj::MakeObjectOf<CRegion>},
    {ExtensionsManagerName, VObj::MakeObjectOf<CExtensionsManager>},
    {CcittParamsName, VObj::MakeObjectOf<CCcittParams>},
    {CcittServicesName, VObj::MakeObjectOf<CCcittServices>},
    {ZipServicesName, VObj::MakeObjectOf<CZipServices>},
};

} // namespace

void RegisterImagingObjects() {
    InstallLibraryMessageHandlers();
    VObj::RegisterObjects(Registrations);
}

void UnregisterImagingObjects() {
    VObj::UnregisterObjects(Registrations);
}

} // namespace Image
