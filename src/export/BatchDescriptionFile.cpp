/*
 * Walks a batch's tree and writes it as XML. The entry point writes the batch's own data, makes
 * the list elements it needs, then hands each child to the document or image writer. File names
 * come from a naming plan built from the same batch and options, so the exported files must carry
 * that plan's names for the paths to hold.
 */
#include "export/BatchDescriptionFile.h"

#include "export/ExportNamePlan.h"
#include "foundation/XmlSerialization.h"
#include "server/ServerSettings.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/Priority.h"

using VObj::CUnicodeString;

namespace {

// The separator of the paths in the file, as its readers expect it.
constexpr char16_t PathSeparator = u'\\';

void WritePriority(Xml::CElement element, TPriority priority) {
    SerializePriorityAttribute(element, false, priority);
}

void WriteParams(Xml::CElement parent, const CRegistrationParams& params) {
    if (params.IsEmpty())
        return;
    Xml::CElement list = CreateChildElement(parent, u"RegistrationParams");
    for (const CRegistrationParam& param : params) {
        Xml::CElement element = CreateChildElement(list, u"Parameter");
        SetXmlAttribute(element, u"Name", param.Name);
        WriteElementText(element, param.Value);
    }
}

// pageIndex: the page's place in its document's multipage file, or -1.
void WriteImage(Xml::CElement images, const CPage& page, int32_t index, int32_t pageIndex,
                const CUnicodeString& path) {
    Xml::CElement image = CreateChildElement(images, u"Image");
    SetXmlAttribute(image, u"Index", VObj::UnicodeStr(index));
    // A page index of 0 is a real value and is written; a loose page, or a page saved to its own
    // file, passes -1 and gets no attribute.
    if (pageIndex >= 0)
        SetXmlAttribute(image, u"PageIndex", VObj::UnicodeStr(pageIndex));
    const CPageSourceInfo& source = page.GetSource();
    // A source index of -1 stands for a page that has no place in a source file, so the file
    // attributes would mean nothing for it.
    if (source.SourceFilePageIndex == -1) {
        if (!source.SourceDetails.IsEmpty())
            SetXmlAttribute(image, u"SourceDetails", source.SourceDetails);
    } else {
        if (!source.SourcePath.IsEmpty())
            SetXmlAttribute(image, u"SourcePath", source.SourcePath);
        SetXmlAttribute(image, u"SourceFile", source.SourceFile);
        SetXmlAttribute(image, u"SourceFilePageIndex",
                        VObj::UnicodeStr(source.SourceFilePageIndex));
    }
    WriteElementText(image, path);
}

void WriteDocument(Xml::CElement documents, const CDocument& document, int32_t index,
                   const CExportItemNames& names, const CUnicodeString& folderPath,
                   bool multipageFile) {
    Xml::CElement element = CreateChildElement(documents, u"Document");
    SetXmlAttribute(element, u"Index", VObj::UnicodeStr(index));
    AppendTextElement(element, u"Name", document.GetDisplayName());
    if (!document.GetBarcode().IsEmpty())
        AppendTextElement(element, u"Barcode", document.GetBarcode());
    WritePriority(element, document.GetPriority());
    WriteParams(element, document.GetRegistrationParams());
    Xml::CElement images = CreateChildElement(element, u"Images");
    int32_t pageNumber = 0;
    for (const CWorkspaceItem* page = document.First(); page; page = page->Next(), ++pageNumber) {
        // With batch folder B and entry D, every page of a multipage file gets the path B\D and
        // only PageIndex tells them apart; a document saved as a folder gives B\D\P, P being the
        // page's own file name. PageFiles is read in the second case alone.
        const CUnicodeString path =
            multipageFile ? folderPath + names.Entry
                          : folderPath + names.Entry + PathSeparator + names.PageFiles[pageNumber];
        WriteImage(images, static_cast<const CPage&>(*page), pageNumber,
                   multipageFile ? pageNumber : -1, path);
    }
}

} // namespace

void WriteBatchDescriptionFile(const CBatch& batch, const CUnicodeString& path,
                               const CUnicodeString& batchFolderName,
                               const CUnicodeString& typeName, const CRegistrationParams& params,
                               const CImageSavingOptions& options) {
    Xml::CDocument document = CreateXmlDocument();
    Xml::CElement root = GetOrCreateRootElement(document, false, u"Batch");
    AppendTextElement(root, u"Name", batch.GetDisplayName());
    if (!typeName.IsEmpty())
        AppendTextElement(root, u"TypeName", typeName);
    WritePriority(root, batch.GetPriority());
    const CUnicodeString stationId = ServerSettings::GetStationId();
    if (!stationId.IsEmpty())
        AppendTextElement(root, u"SourceID", stationId);
    WriteParams(root, params);

    // This first pass settles which lists are needed before either is made, so that no empty one
    // appears and Documents precedes Images even when a loose page comes first in the tree.
    bool anyDocument = false, anyLoosePage = false;
    for (const CWorkspaceItem* child = batch.First(); child; child = child->Next()) {
        if (child->GetKind() == ikPage)
            anyLoosePage = true;
        else if (child->First())
            anyDocument = true;
    }
    // The handle of a list that is not made stays unset; the loop below uses each one under the
    // same test that created it.
    Xml::CElement documents, images;
    if (anyDocument)
        documents = CreateChildElement(root, u"Documents");
    if (anyLoosePage)
        images = CreateChildElement(root, u"Images");

    const CExportNamePlan plan(batch, options);
    const CUnicodeString folderPath = batchFolderName + PathSeparator;
    int32_t index = 0;
    // The index moves on for an empty document too, because the plan is looked up by the child's
    // position: a page, an empty document and a document with pages give the indexes 0 and 2.
    for (const CWorkspaceItem* child = batch.First(); child; child = child->Next(), ++index) {
        if (child->GetKind() == ikPage) {
            WriteImage(images, static_cast<const CPage&>(*child), index, -1,
                       folderPath + plan.GetItem(index).Entry);
        } else if (child->First()) {
            WriteDocument(documents, static_cast<const CDocument&>(*child), index,
                          plan.GetItem(index), folderPath,
                          options.DocumentSavingType != dsAsFolder);
        }
    }
    SaveXmlDocument(document, path);
}
