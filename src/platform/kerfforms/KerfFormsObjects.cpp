/*
 * Ties the names of the analysis objects to the functions that make them, and adds that table to
 * the object factory or takes it out. Registration must come before any of them is made by name.
 */
#include "platform/kerfforms/KerfFormsObjects.h"

#include "platform/kerfforms/BarcodePageAnalyzer.h"
#include "platform/kerfforms/FormAnalyzer.h"
#include "platform/veltobj/Object.h"

namespace KerfForms {

namespace {

// Both functions below use this one table, so an entry added here is registered and unregistered
// alike.
const VObj::CObjectRegistration Registrations[] = {
    {FormAnalyzerName, VObj::MakeObjectOf<FormAnalyzer::CFormAnalyzer>},
    {EmptyPageDetectionParamsName, VObj::MakeObjectOf<FormAnalyzer::CEmptyPageDetectionParams>},
    {RestrictionRectName, VObj::MakeObjectOf<FormAnalyzer::CRestrictionRect>},
    {BarcodePageAnalyzerName, VObj::MakeObjectOf<KerfBarcodes::CBarcodePageAnalyzer>},
    {KerfBarcodeParametersName, VObj::MakeObjectOf<KerfBarcodes::CKerfBarcodeParameters>},
};

} // namespace

void RegisterKerfFormsObjects() {
    VObj::RegisterObjects(Registrations);
}

void UnregisterKerfFormsObjects() {
    VObj::UnregisterObjects(Registrations);
}

} // namespace KerfForms
