#pragma once

#include <string_view>

// The names under which the document-analysis layer's objects are made
// (VObj::CreateObject<I>(name)) and the registration that makes them known.
namespace KerfForms {

inline constexpr std::string_view FormAnalyzerName = "FormAnalyzer";
inline constexpr std::string_view EmptyPageDetectionParamsName = "EmptyPageDetectionParams";
inline constexpr std::string_view RestrictionRectName = "KerfForms.RestrictionRect";
inline constexpr std::string_view BarcodePageAnalyzerName = "BarcodePageAnalyzer";
inline constexpr std::string_view KerfBarcodeParametersName = "KerfBarcodeParameters";

// Registers every object above with the object factory. Idempotent.
void RegisterKerfFormsObjects();
void UnregisterKerfFormsObjects();

} // namespace KerfForms
