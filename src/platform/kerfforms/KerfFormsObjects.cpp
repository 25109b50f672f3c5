#include "platform/kerfforms/KerfFormsObjects.h"

#include "platform/kerfforms/BarcodePageAnalyzer.h"
#include "platform/kerfforms/FormAnalyzer.h"
#include "platform/veltobj/Object.h"

namespace KerfForms {

namespace {

template <typename T>
VObj::CPtr<VObj::IObject> Create() {
    return VObj::MakeObject<T>();
}

struct CRegistration {
    std::string_view Name;
    VObj::TCreateObjectFunction Function;
};

const CRegistration Registrations[] = {
    {FormAnalyzerName, Create<FormAnalyzer::CFormAnalyzer>},
    {EmptyPageDetectionParamsName, Create<FormAnalyzer::CEmptyPageDetectionParams>},
    {RestrictionRectName, Create<FormAnalyzer::CRestrictionRect>},
    {BarcodePageAnalyzerName, Create<KerfBarcodes::CBarcodePageAnalyzer>},
    {KerfBarcodeParametersName, Create<KerfBarcodes::CKerfBarcodeParameters>},
};

} // namespace

void RegisterKerfFormsObjects() {
    for (const CRegistration& r : Registrations)
        VObj::RegisterCreateObjectFunction(r.Function, r.Name);
}

void UnregisterKerfFormsObjects() {
    for (const CRegistration& r : Registrations)
        VObj::UnregisterCreateObjectFunction(r.Name);
}

} // namespace KerfForms
