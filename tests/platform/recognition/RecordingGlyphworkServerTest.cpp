/*
 * Checks the recording recognition server: while the installer is in place, the factory hands out
 * its server, which logs calls as text in the order made and can be told to fail at one of them.
 */
#include "support/RecordingGlyphworkServer.h"

#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

TEST(RecordingGlyphworkServer, RecordsTheCallsInOrderAndFailsWhereAsked) {
    TestSupport::CRecordingGlyphworkServerInstaller installer;
    auto server = Recognition::CreateGlyphworkServer();
    EXPECT_EQ(server.Get(), installer.Server.Get());
    server->Connect(u"/srv/gw");
    auto batch = server->CreateBatch(u"OCR");
    batch->GetSettings()->SetOption(5);
    batch->AddFile(u"/data/B - D.tif", u"");
    EXPECT_EQ(server->SubmitBatch(batch.Get(), u"OCR"), u"batch 1");
    // The name includes the batch's number, so the failure is set before the second batch exists.
    // The failing call still appears in the log.
    installer.Server->FailCall = "Batch2.AddFile";
    auto second = server->CreateBatch(u"OCR");
    EXPECT_THROW(second->AddFile(u"/data/B - P.tif", u""), VObj::CCheckException);
    EXPECT_EQ(
        installer.Server->Calls,
        (std::vector<std::string>{"Connect(/srv/gw)", "CreateBatch(OCR)", "Batch1.GetSettings()",
                                  "Batch1.SetOption(5)", "Batch1.AddFile(/data/B - D.tif, )",
                                  "SubmitBatch(Batch1, OCR)", "CreateBatch(OCR)",
                                  "Batch2.AddFile(/data/B - P.tif, )"}));
}
