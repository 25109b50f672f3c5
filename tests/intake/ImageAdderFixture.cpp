#include "intake/ImageAdderFixture.h"

#include "foundation/Array.h"

#include <cstdlib>
#include <functional>

using VObj::CUnicodeString;

void WriteImageFile(const CUnicodeString& path, const std::vector<VObj::CPtr<Image::IImage>>& pages,
                    Image::TFormatCode format, int32_t saveMode) {
    auto found = TestSupport::ImageServices()->GetFormats()->FindFormat(format);
    ASSERT_TRUE(found);
    auto params = found->CreateSaveParams();
    params->SetSaveMode(saveMode);
    auto writer = found->CreateWriter(path);
    for (const auto& page : pages)
        writer->Write(*page, *params);
    writer->Close();
}

void WriteTiff(const CUnicodeString& path, const std::vector<VObj::CPtr<Image::IImage>>& pages) {
    WriteImageFile(path, pages, Image::fcTiff, 4);
}

void CImageAdderFixture::SetUp() {
    CWorkspaceFixture::SetUp();
    TestSupport::ImageServices();
    LoadKerfFormsModule();
    auto type = std::make_unique<CBatchType>();
    type->Name = u"Scans";
    m_type = Ws().GetBatchTypes().Add(std::move(type), false);
    Ws().SetCurrentBatchTypeUID(m_type->UID);
    // Each page goes where the run puts it; no batch of its own per run
    // unless a test asks.
    Separation().BatchSeparationType = bstNever;
}

CUnicodeString CImageAdderFixture::Source(const char* name) const {
    return Operator.File(CUnicodeString::FromUtf8(name));
}

CUnicodeString CImageAdderFixture::TextPageFile(const char* name, uint32_t seed) {
    CUnicodeString path = Source(name);
    WriteTiff(path, {CPagePicture::A4().Text(12, seed).Image()});
    return path;
}

std::unique_ptr<CImageAdder> CImageAdderFixture::MakeAdder(TAdderMode mode,
                                                           const CUnicodeString& sourceName) {
    return std::make_unique<CImageAdder>(&Ws(), &Separation(), &Processing(), this, mode,
                                         sourceName, this);
}

void CImageAdderFixture::Run(const std::vector<CUnicodeString>& files, bool move, TAdderMode mode) {
    std::unique_ptr<CImageAdder> adder = MakeAdder(mode);
    Running = adder.get();
    VObj::CArray<CUnicodeString> list;
    for (const CUnicodeString& file : files)
        list.Add(file);
    adder->AddFiles(list, move);
    Running = nullptr;
}

int CImageAdderFixture::TotalLocks() const {
    std::function<int(const CWorkspaceItem&)> sum = [&](const CWorkspaceItem& item) {
        int total = item.GetLockCount();
        for (const CWorkspaceItem* child = item.First(); child; child = child->Next())
            total += sum(*child);
        return total;
    };
    return sum(*Workspace);
}

std::string CImageAdderFixture::TreeWithBarcodes() {
    std::string text;
    for (CBatch* batch = Ws().GetFirstBatch(); batch; batch = Ws().GetNextBatch(*batch)) {
        text += batch == Ws().GetFirstBatch() ? "" : "| ";
        for (const CWorkspaceItem* child = batch->First(); child; child = child->Next()) {
            if (child->GetKind() == ikDocument)
                text += "{" + static_cast<const CDocument*>(child)->GetBarcode().ToUtf8() + "}" +
                        std::to_string(child->GetChildCount()) + " ";
            else
                text += "p ";
        }
    }
    return text;
}

void CImageAdderFixture::OnProgress(int done, int remaining) {
    Calls.push_back("Progress " + std::to_string(done) + " " + std::to_string(remaining));
}

void CImageAdderFixture::SetStatusText(const CUnicodeString& text) {
    Calls.push_back("Status " + text.ToUtf8());
}

void CImageAdderFixture::OnFinish() {
    Calls.push_back("Finish");
}

int CImageAdderFixture::AskOnError(const CUnicodeString& text) {
    Calls.push_back("Ask");
    if (OnAsk)
        OnAsk(text);
    if (Answers.empty())
        return auAbort;
    int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void CImageAdderFixture::PumpMessagesAndIdle() {
    ++Pumps;
    if (OnPump)
        OnPump();
}
