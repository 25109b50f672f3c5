// Anchors the library until its first sources land.
namespace Workspace {
void LibraryAnchor() {}
} // namespace Workspace
