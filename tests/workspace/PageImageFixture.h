#pragma once

#include "WorkspaceFixture.h"

#include "platform/pixmere/ImagingObjects.h"
#include "support/ImageBuilder.h"

#include <initializer_list>
#include <string>
#include <vector>

// A workspace fixture whose pages carry real images: image files written
// through the imaging layer, and pages made around them.
class CPageImageFixture : public CWorkspaceFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        B = &AddBatch("batch");
        Owner.TakeEvents();
    }
    // Writes the images as one file (several pages: TIFF).
    static void WriteImages(const VObj::CUnicodeString& path,
                            std::initializer_list<VObj::CPtr<Image::IImage>> images,
                            Image::TFormatCode format = Image::fcTiff) {
        VObj::CPtr<Image::IImageFileFormat> codec =
            TestSupport::ImageServices()->GetFormats()->FindFormat(format);
        VObj::CPtr<Image::IImageWriter> writer = codec->CreateWriter(path);
        for (const VObj::CPtr<Image::IImage>& image : images) {
            VObj::CPtr<Image::IImageSaveParams> params = codec->CreateSaveParams();
            params->SetSaveMode(image->GetColorType() == Image::ctColor        ? 14
                                : image->GetColorType() == Image::ctBlackWhite ? 4
                                                                               : 8);
            writer->Write(*image, *params);
        }
        writer->Close();
    }
    static VObj::CPtr<Image::IImage> Grey(int32_t width, int32_t height, int32_t xres = 300,
                                          int32_t yres = 300) {
        return TestSupport::MakePatternImage(Image::ctGray, width, height, xres, yres);
    }
    // A page at the end of the parent (the fixture's batch when none) whose
    // file of the kind holds the image.
    CPage& PageWith(VObj::CPtr<Image::IImage> image, int kind = pfkImage,
                    CWorkspaceItem* parent = nullptr) {
        if (!parent)
            parent = B;
        int32_t id = Ws().AllocateImageId();
        WriteImages(GetPageFilePath(id, kind), {image});
        CWorkspaceItem* last = parent->Last();
        return parent->GetBatch()->InsertPage(last ? *last : *parent, last == nullptr, -1, 0, id,
                                              {});
    }
    // The page's processed image as the file holds it.
    static VObj::CPtr<Image::IImage> ProcessedImage(const CPage& page) {
        return TestSupport::ImageServices()->LoadImage(GetPageFilePath(page.GetId(), pfkImage));
    }

    CBatch* B = nullptr;
};

// The image id the workspace's next allocation hands out.
inline int32_t PeekNextImageId(CWorkspace& workspace) {
    int32_t id = workspace.AllocateImageId();
    workspace.ReleaseImageId(id);
    return id;
}

// The progress lines the owner recorded since the last call (which forgets
// every line).
inline std::vector<std::string> TakeProgressEvents(TestSupport::CRecordingWorkspaceOwner& owner) {
    std::vector<std::string> lines;
    for (const std::string& event : owner.TakeEvents())
        if (event.rfind("Progress", 0) == 0 || event == "EndProgress")
            lines.push_back(event);
    return lines;
}
