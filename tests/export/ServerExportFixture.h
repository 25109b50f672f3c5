#pragma once

#include "ExportFixture.h"

#include <initializer_list>

// The export fixture with page files that keep each page's colour type (a
// black-and-white page is stored as one bit per pixel), for the server
// destinations, which write every page in the colour it has.
class CServerExportFixture : public CExportFixture {
protected:
    CPage& AddTruePage(CWorkspaceItem& parent, Image::TColorType type, uint32_t seed,
                       const CPageSourceInfo& source = {}) {
        const int32_t id = Ws().AllocateImageId();
        auto codec = TestSupport::ImageServices()->GetFormats()->FindFormat(Image::fcTiff);
        auto writer = codec->CreateWriter(GetPageFilePath(id, pfkImage));
        auto params = codec->CreateSaveParams();
        params->SetSaveMode(type == Image::ctBlackWhite ? 1 : type == Image::ctGray ? 8 : 14);
        writer->Write(*Pattern(type, seed), *params);
        writer->Close();
        CWorkspaceItem* last = parent.Last();
        return parent.GetBatch()->InsertPage(last ? *last : parent, last == nullptr, -1, 0, id,
                                             source);
    }
    CDocument& AddTrueDocument(const char16_t* name, std::initializer_list<Image::TColorType> pages,
                               TPriority priority = prNormal,
                               const CRegistrationParams& params = {}) {
        CWorkspaceItem* last = Batch->Last();
        CDocument& document = Batch->InsertDocument(last ? *last : *Batch, last == nullptr, false,
                                                    {}, priority, params, name);
        uint32_t seed = 1;
        for (Image::TColorType type : pages)
            AddTruePage(document, type, seed++);
        return document;
    }
    // Children in this order: an empty document "Empty"; "Contract"
    // (priority Low, a parameter) with a black-and-white scanned page and a
    // grey file page; loose colour page 3; "Page 4" with a black-and-white
    // page; a second "Contract" with a black-and-white page; loose grey
    // page 6.
    void BuildServerBatch() {
        AddTrueDocument(u"Empty", {});
        CRegistrationParams params;
        params.SetSize(1);
        params[0].Name = u"Customer";
        params[0].Value = u"ACME";
        CDocument& contract = AddTrueDocument(u"Contract", {}, prLow, params);
        CPageSourceInfo scanner;
        scanner.SetFromPath(u"Scanner X", -1);
        AddTruePage(contract, Image::ctBlackWhite, 1, scanner);
        CPageSourceInfo file;
        file.SetFromPath(u"/scans/in.tif", 3);
        AddTruePage(contract, Image::ctGray, 2, file);
        AddTruePage(*Batch, Image::ctColor, 3);
        AddTrueDocument(u"Page 4", {Image::ctBlackWhite});
        AddTrueDocument(u"Second", {Image::ctBlackWhite}).Rename(u"Contract");
        AddTruePage(*Batch, Image::ctGray, 6, file);
    }
};
