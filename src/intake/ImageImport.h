#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <vector>

// Image files coming into the station: which files an import offers, the
// image files of a folder, and moving an imported file into the page-file
// store. Main thread only.

// File-dialog patterns "*.<extension>", one for each extension of every
// format the imaging layer reads, in the layer's format order. Built on the
// first call and kept for the process.
void GetImportableExtensions(std::vector<VObj::CUnicodeString>& patterns);

// The paths of the files of the folder whose names match one of the
// patterns (without regard to case), each listed once, sorted with
// SortStrings. A folder that does not exist gives an empty list.
void ListImageFilesInFolder(std::vector<VObj::CUnicodeString>& files,
                            const VObj::CUnicodeString& folder,
                            const std::vector<VObj::CUnicodeString>& patterns);

// Drops the files that cannot be read or that the imaging layer does not
// take as images; the others keep their order.
void RemoveNonImageFiles(std::vector<VObj::CUnicodeString>& files);

// Moves an imported file to its place in the page-file store (across file
// systems by copying; the target appears complete or not at all).
void MoveImportedFile(const VObj::CUnicodeString& target, const VObj::CUnicodeString& source);

// Ascending by VObj::CUnicodeString::Compare, in place.
void SortStrings(std::vector<VObj::CUnicodeString>& strings);
