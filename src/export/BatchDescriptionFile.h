#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "workspace/ImageSavingOptions.h"
#include "workspace/RegistrationParam.h"

class CBatch;

// The description file of a batch exported to a folder or FTP site, read by
// whoever takes the batch up: root "Batch" with the elements "Name",
// "TypeName" (when not empty), "SourceID" (the setting Shell\StationID,
// when set), "RegistrationParams" (the destination's parameters, one
// "Parameter" with the attribute "Name" and the value as text, when there
// are any), "Documents" (one "Document" per document with pages) and
// "Images" (one "Image" per loose page), and the attribute "Priority"
// unless it is Normal. Children of the batch are numbered together from 0
// in tree order, empty documents included; that number is the "Index" of
// their element. A "Document" holds "Index", "Name", "Barcode" (when not
// empty), "Priority" (unless Normal), its own "RegistrationParams" and an
// "Images" element with one "Image" per page, numbered from 0 within the
// document. An "Image" holds "Index", "PageIndex" (its place in the
// document's multipage file), the page's source ("SourceDetails" for a page
// not taken from a file, else "SourcePath", "SourceFile" and
// "SourceFilePageIndex") and as its text the image file's path from the
// folder holding the batch folder, parts joined by "\": the batch folder's
// name, the document's folder for a document saved as a folder, the file
// name (CExportNamePlan).
//
// Replaces the file at the path atomically; failures raise. Main thread.
void WriteBatchDescriptionFile(const CBatch& batch, const VObj::CUnicodeString& path,
                               const VObj::CUnicodeString& batchFolderName,
                               const VObj::CUnicodeString& typeName,
                               const CRegistrationParams& params,
                               const CImageSavingOptions& options);
