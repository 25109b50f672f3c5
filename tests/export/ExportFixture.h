#pragma once

#include "export/BatchExporter.h"
#include "export/ExportDestination.h"
#include "export/ExportHost.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "support/ImageBuilder.h"
#include "workspace/WorkspaceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

// A workspace whose pages have real images (processed page files written
// as TIFF), an export root folder, and an owner and host for the exporter
// whose answers and pumping the test scripts.
class CExportFixture : public CWorkspaceFixture {
protected:
    // The exporter's owner: records like the workspace's owner; a hook may
    // act before each answer (mend a file, then answer Retry).
    class COwner : public TestSupport::CRecordingWorkspaceOwner {
    public:
        int AskUser(const VObj::CUnicodeString& question) override {
            if (BeforeAnswer)
                BeforeAnswer();
            return CRecordingWorkspaceOwner::AskUser(question);
        }
        std::function<void()> BeforeAnswer;
    };
    // The exporter's host: counts the passes and runs the test's hook.
    class CHost : public IExportHost {
    public:
        void PumpMessagesAndIdle() override {
            ++Calls;
            if (OnPump)
                OnPump();
        }
        void OnResumeValuesChanged(const CExportResumeValues& resume) override {
            if (OnResumeValues)
                OnResumeValues(resume);
        }
        int Calls = 0;
        std::function<void()> OnPump;
        std::function<void(const CExportResumeValues&)> OnResumeValues;
    };

    void SetUp() override {
        CWorkspaceFixture::SetUp();
        TestSupport::ImageServices();
        Exporter = std::make_unique<CBatchExporter>(&MakeBatch(), &ExportOwner, &Host);
    }
    void TearDown() override {
        Exporter.reset();
        CWorkspaceFixture::TearDown();
    }

    // The batch every test exports, made empty in SetUp.
    CBatch& MakeBatch() {
        CRegistrationParams none;
        Batch = Ws().NewBatch(nullptr, {}, -1, &none, u"Invoices", prHigh, nullptr, true);
        return *Batch;
    }

    // A page at the end of the parent (the batch or a document) whose
    // processed image is the one given.
    CPage& AddImagePage(CWorkspaceItem& parent, const VObj::CPtr<Image::IImage>& image,
                        const CPageSourceInfo& source = {}) {
        const int32_t id = Ws().AllocateImageId();
        WriteTiff(GetPageFilePath(id, pfkImage), image);
        CWorkspaceItem* last = parent.Last();
        return parent.GetBatch()->InsertPage(last ? *last : parent, last == nullptr, -1, 0, id,
                                             source);
    }
    static void WriteTiff(const VObj::CUnicodeString& path,
                          const VObj::CPtr<Image::IImage>& image) {
        auto codec = TestSupport::ImageServices()->GetFormats()->FindFormat(Image::fcTiff);
        auto writer = codec->CreateWriter(path);
        auto params = codec->CreateSaveParams();
        params->SetSaveMode(image->GetColorType() == Image::ctColor ? 14 : 8);
        writer->Write(*image, *params);
        writer->Close();
    }
    static VObj::CPtr<Image::IImage> Pattern(Image::TColorType type, uint32_t seed) {
        return TestSupport::MakePatternImage(type, 40, 30, 100, 100, seed);
    }
    CDocument& AddDocumentWith(const char16_t* name, int pages,
                               const VObj::CUnicodeString& barcode = {},
                               TPriority priority = prNormal,
                               const CRegistrationParams& params = {}) {
        CWorkspaceItem* last = Batch->Last();
        CDocument& document = Batch->InsertDocument(last ? *last : *Batch, last == nullptr, false,
                                                    barcode, priority, params, name);
        for (int i = 0; i < pages; ++i)
            AddImagePage(document, Pattern(Image::TColorType(i % 3), uint32_t(10 * i + 1)));
        return document;
    }

    // Every file under the folder, by its path relative to it, with its
    // bytes; folders as "<path>/".
    static std::map<std::string, std::string> ReadTree(const std::string& folder) {
        std::map<std::string, std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string relative = entry.path().lexically_relative(folder).string();
            if (entry.is_directory())
                tree[relative + "/"] = "";
            else
                tree[relative] = VObj::FileSystem::ReadFileBytes(
                    VObj::CUnicodeString::FromUtf8(entry.path().string()));
        }
        return tree;
    }
    static std::vector<std::string> Names(const std::map<std::string, std::string>& tree) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : tree)
            names.push_back(name);
        return names;
    }

    // The batch of most tests, children in this order: an empty document
    // "Empty"; "Contract" (barcode, priority Low, a parameter) with a
    // scanned and a file page; loose page 3; "Page 4" (a name like a page's)
    // with one page; a second "Contract" with one page; loose page 6.
    void BuildStandardBatch() {
        AddDocumentWith(u"Empty", 0);
        CRegistrationParams params;
        params.SetSize(1);
        params[0].Name = u"Customer";
        params[0].Value = u"ACME";
        CDocument& contract = AddDocumentWith(u"Contract", 0, u"4711", prLow, params);
        CPageSourceInfo scanner;
        scanner.SetFromPath(u"Scanner X", -1);
        AddImagePage(contract, Pattern(Image::ctBlackWhite, 1), scanner);
        CPageSourceInfo file;
        file.SetFromPath(u"/scans/in.tif", 3);
        AddImagePage(contract, Pattern(Image::ctGray, 2), file);
        AddImagePage(*Batch, Pattern(Image::ctColor, 3));
        AddDocumentWith(u"Page 4", 1);
        AddDocumentWith(u"Second", 1).Rename(u"Contract");
        AddImagePage(*Batch, Pattern(Image::ctGray, 6), file);
    }
    CFolderExportOptions FolderOptions(TImageFormat format, TImageColor color,
                                       TDocumentSavingType saving = dsAsMultipageFile) const {
        CFolderExportOptions options;
        options.Path = Root.Path();
        options.ImageSavingOptions.Format = format;
        options.ImageSavingOptions.Color = color;
        options.ImageSavingOptions.Quality = format == ifTif ? iqBest : iqHigh;
        options.ImageSavingOptions.DocumentSavingType = saving;
        options.BatchTypeName = u"Invoice type";
        options.RegistrationParams.SetSize(1);
        options.RegistrationParams[0].Name = u"Department";
        options.RegistrationParams[0].Value = u"Sales";
        return options;
    }
    static CExportOptions WithFolder(const CFolderExportOptions& folder) {
        CExportOptions options;
        options.FolderOptions = folder;
        return options;
    }
    std::string RootFile(const std::string& relative) const {
        return Root.PathUtf8() + "/" + relative;
    }

    // The export's resume values and one run with them.
    bool Export(TExportType type, const CExportOptions& options) {
        return Exporter->Export(type, options, ResultPath, Exported, ItemToRemove, DestinationId);
    }
    std::vector<int> ExportedIndices() const {
        std::vector<int> indices;
        for (int p = Exported.GetFirstPosition(); p >= 0; p = Exported.GetNextPosition(p))
            indices.push_back(Exported.GetAt(p));
        std::sort(indices.begin(), indices.end());
        return indices;
    }

    TestSupport::CTempFolder Root;
    CBatch* Batch = nullptr;
    COwner ExportOwner;
    CHost Host;
    std::unique_ptr<CBatchExporter> Exporter;
    VObj::CUnicodeString ResultPath;
    VObj::CHashTable<int32_t> Exported;
    VObj::CUnicodeString ItemToRemove;
    int32_t DestinationId = -1;
};
