// Anchors the library while most of it is header templates.
namespace Foundation {
void LibraryAnchor() {}
} // namespace Foundation
