#pragma once

#include <string_view>

// The names under which the imaging layer's objects are made
// (VObj::CreateObject<I>(name)) and the registration that makes them known.
namespace Image {

inline constexpr std::string_view ImageServicesName = "Image.ImageServices";
inline constexpr std::string_view ImageTransformationServicesName =
    "Image.ImageTransformationServices";
inline constexpr std::string_view ImageModificationName = "Image.ImageModification";
inline constexpr std::string_view CreateDocumentModeName = "Image.CreateDocumentMode";
inline constexpr std::string_view RegionName = "Image.Region";
inline constexpr std::string_view ExtensionsManagerName = "Image.ExtensionsManager";
inline constexpr std::string_view CcittParamsName = "Image.CcittParams";
inline constexpr std::string_view CcittServicesName = "Image.CcittServices";
inline constexpr std::string_view ZipServicesName = "Image.ZipServices";

// Registers every object above with the object factory and routes the
// libraries' messages (LibraryMessages.h). Start-up and tests call it; a
// static library would drop registrations made by static initialisers.
// Idempotent; thread-safe.
void RegisterImagingObjects();
// Removes the registrations (tests of a missing codec).
void UnregisterImagingObjects();

} // namespace Image
