/*
 * Runs shell commands by their resource ids and checks which dialogs appear, what reaches the
 * exporter or the scanner, and what stays in the batch and its type. Dialog answers are placed in
 * Frame before a command runs; Frame logs what was shown, while Runs and Scan record what was
 * started. Values of a batch are merged into the options for one export and must not remain in the
 * stored options. A successful export leaves no current batch, so tests that go on with the same
 * one select it again.
 */
#include "foundation/SharedDefs.h"
#include "resources/messages/shell.h"
#include "resources/messages/workspace.h"
#include "server/ServerSettings.h"
#include "shell/CommandsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A parameter is optional by default, and an optional one may stay empty without a question to the
// operator.
CRegistrationParam Param(const char16_t* name, const char16_t* value, bool required = false) {
    CRegistrationParam param;
    param.Name = name;
    param.Value = value;
    param.IsRequired = required;
    return param;
}

// Joins the parameters in their stored order, so a comparison checks the order too. An empty value
// still shows its name, as in "Customer=".
std::string Names(const CRegistrationParams& params) {
    std::string text;
    for (const CRegistrationParam& param : params)
        text += (text.empty() ? "" : " ") + param.Name.ToUtf8() + "=" + param.Value.ToUtf8();
    return text;
}

// The batch B gets a page and the parameter Customer=42, which the tests look for in the options
// that were sent.
class ExportCommandsTest : public CCommandsFixture {
protected:
    void SetUp() override {
        CCommandsFixture::SetUp();
        PageWith(Grey(20, 20));
        B->GetRegistrationParams().Add(Param(u"Customer", u"42"));
        Select(*B);
    }
};

// The current type does not ask for its own export options, so those of the default type are used,
// yet the name sent is that of the current type.
TEST_F(ExportCommandsTest, ExportTo_UsesTheDefaultTypesOptionsAndLeavesThemClean) {
    DefaultType().ExportOptions.FTPOptions.URL = u"ftp://host/in";
    AddCurrentType(u"Invoices");
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT_TO_FTP));

    EXPECT_EQ(Frame.TakeLog(), std::vector<std::string>{"FtpOptions"});
    ASSERT_EQ(Runs.Calls.size(), 1u);
    const CFTPExportOptions& sent = Runs.Calls[0].FTPOptions;
    EXPECT_EQ(sent.URL, u"ftp://host/in");
    EXPECT_EQ(Names(sent.RegistrationParams), "Customer=42");
    EXPECT_EQ(sent.BatchTypeName, u"Invoices");
    // The batch's values reached the export only.
    const CFTPExportOptions& kept = DefaultType().ExportOptions.FTPOptions;
    EXPECT_TRUE(kept.RegistrationParams.IsEmpty());
    EXPECT_TRUE(kept.BatchTypeName.IsEmpty());
    // The chosen destination is stored, and the plain export command further down relies on it.
    EXPECT_EQ(DefaultType().ExportType, etFTP);
    EXPECT_EQ(Ws().GetCurrentBatch(), nullptr);
    EXPECT_EQ(B->GetExportStage(), esComplete);

    // The export command follows the last destination.
    Select(*B);
    // The first export completed the batch and left no current one, so both have to be put back
    // before the next command.
    B->SetExportStage(esBefore);
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT));
    EXPECT_EQ(Frame.TakeLog(), std::vector<std::string>{"FtpOptions"});
    EXPECT_EQ(Runs.Calls.size(), 2u);
}

// Run returns true because the command was handled, not because something was exported. The stored
// options and the current batch stay as they were.
TEST_F(ExportCommandsTest, ExportTo_CancelledOptionsExportNothing) {
    Frame.DialogAnswer = false;
    const CFolderExportOptions before = DefaultType().ExportOptions.FolderOptions;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT_TO_FOLDER));
    EXPECT_TRUE(Runs.Calls.empty());
    EXPECT_EQ(DefaultType().ExportOptions.FolderOptions, before);
    EXPECT_EQ(Ws().GetCurrentBatch(), B);
}

// The options dialog is switched off, so the only question left is the one for Department, which
// is required and empty. Declined, it stops the export.
TEST_F(ExportCommandsTest, ExportTo_AsksForMissingRequiredParameters) {
    B->GetRegistrationParams().Add(Param(u"Department", u"", true));
    DefaultType().ExportOptions.FolderOptions.ShowBeforeExport = false;
    Frame.DialogAnswer = false;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT_TO_FOLDER));
    EXPECT_TRUE(Runs.Calls.empty());

    // Index 1 is Department, added after Customer. DialogAnswer is still false here, so the
    // callback's own return value is what lets the export go on.
    Frame.RegParams = [](CRegistrationParams& params) {
        params[1].Value = u"Sales";
        return true;
    };
    const int steps = Ws().GetUndoStack().GetUndoCount();
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT_TO_FOLDER));
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Names(Runs.Calls[0].FolderOptions.RegistrationParams),
              "Customer=42 Department=Sales");
    // The typed value is kept in the batch as well, and this can be undone.
    EXPECT_EQ(B->GetRegistrationParams()[1].Value, u"Sales");
    EXPECT_GT(Ws().GetUndoStack().GetUndoCount(), steps);
}

// The sent list starts with the server's properties in its order, filled by name from the batch:
// Department has no value and stays empty, Customer gets 42. Then come the batch's other
// parameters, here Extra, and last the UID of the type. The type's own Old=1 is not sent and is
// back in place afterwards.
TEST_F(ExportCommandsTest, ExportToHollinder_SendsTheServersParametersAndRestoresThePart) {
    CBatchType& type = AddCurrentType(u"Invoices");
    type.UseTypeExportOptions = true;
    CHLExportOptions& part = type.ExportOptions.HLOptions;
    part.ShowBeforeExport = false;
    part.RegistrationParameters.Add(Param(u"Old", u"1"));
    B->GetRegistrationParams().Add(Param(u"Extra", u"x"));
    // The flag marks a required property. Customer is required but already has a value, so nobody
    // is asked.
    Server.Properties = {{u"Department", false}, {u"Customer", true}};
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT_TO_HOLLINDER));

    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Names(Runs.Calls[0].HLOptions.RegistrationParameters),
              "Department= Customer=42 Extra=x Paperlane_BatchTypeUID=" + type.UID.ToUtf8());
    EXPECT_EQ(Names(part.RegistrationParameters), "Old=1");
    EXPECT_EQ(type.ExportType, etHL);
}

// Without a batch type no UID is appended. The part keeps the server's names with empty values, so
// the 7 typed for one export is not offered for the next.
TEST_F(ExportCommandsTest, ExportToHollinder_WithoutBatchTypeKeepsOnlyTheNames) {
    CHLExportOptions& part = DefaultType().ExportOptions.HLOptions;
    part.ShowBeforeExport = false;
    Server.Properties = {{u"Customer", true}};
    // The 7 comes from this question, although B carries Customer=42.
    Frame.RegParams = [](CRegistrationParams& params) {
        params[0].Value = u"7";
        return true;
    };
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT_TO_HOLLINDER));
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Names(Runs.Calls[0].HLOptions.RegistrationParameters), "Customer=7");
    EXPECT_EQ(Names(part.RegistrationParameters), "Customer=");

    // A sheet the operator cancels leaves the part as it was.
    part.ShowBeforeExport = true;
    // Changes the options before it declines, so the test can tell whether the edits are thrown
    // away.
    Frame.HLSheet = [](CHLExportOptions& options) {
        options.BatchName = u"typed";
        options.RegistrationParameters.Add(Param(u"Typed", u"t"));
        return false;
    };
    Select(*B);
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_EXPORT_TO_HOLLINDER));
    EXPECT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Names(part.RegistrationParameters), "Customer=");
    EXPECT_TRUE(part.BatchName.IsEmpty());
}

// A task number without a batch and a batch without pages are refused with the same error. Only
// after a page is added can the task be sent.
TEST_F(ExportCommandsTest, ExportTaskBatch_GoesToTheRescanServer) {
    EXPECT_CHECK_ERROR(Commands->ExportTaskBatch(99), ERR_PL_TASK_BATCH_ABSENT);
    CRegistrationParams none;
    CBatch* task = Ws().NewBatch(B, {}, 99, &none, u"Task", std::nullopt, nullptr, true);
    EXPECT_CHECK_ERROR(Commands->ExportTaskBatch(99), ERR_PL_TASK_BATCH_ABSENT);
    PageWith(Grey(20, 20), pfkImage, task);
    // No rescan server is set yet, so the log server serves as the destination. Once
    // RescanTaskServer has a value, that one is used.
    ServerSettings::SetLogServer(u"http://log");
    Commands->ExportTaskBatch(99);
    // A completed export lets the task go.
    EXPECT_EQ(task->GetCaptureServerTaskID(), -1);
    task = Ws().NewBatch(B, {}, 98, &none, u"Task 2", std::nullopt, nullptr, true);
    PageWith(Grey(20, 20), pfkImage, task);
    Settings.RescanTaskServer = u"http://rescan";
    Commands->ExportTaskBatch(98);
    ASSERT_EQ(Runs.Calls.size(), 2u);
    EXPECT_EQ(Runs.Calls[0].HLOptions.LocalProjectPath, u"http://log");
    EXPECT_EQ(Runs.Calls[1].HLOptions.LocalProjectPath, u"http://rescan");
}

// A name of blanks counts as none, so the default name is used and numbered while it is taken:
// base, base + " 1", base + " 2".
TEST_F(ExportCommandsTest, RescanTask_MakesANamedBatchOfTheTask) {
    Settings.RescanTaskServer = u"http://rescan";
    CBatchType& type = AddCurrentType(u"Invoices");
    Frame.RescanChoice.Name = u"  ";
    Frame.RescanChoice.ServerPriority = 1;
    // The first value selects the batch type and is not kept as a parameter, which is why one
    // read-only parameter remains below.
    Frame.RescanChoice.Values = {{BatchTypeUidParamName, type.UID}, {u"Customer", u"42"}};
    std::vector<std::string> names;
    for (int32_t task : {5, 6, 7}) {
        Frame.RescanChoice.TaskId = task;
        ASSERT_TRUE(Commands->Run(Resources::ID_PL_RESCAN_TASK));
        CBatch* batch = Ws().FindBatchByTaskID(task);
        ASSERT_NE(batch, nullptr);
        names.push_back(batch->GetName().ToUtf8());
        EXPECT_EQ(batch->GetPriority(), prHigh);
        EXPECT_EQ(batch->GetTypeUID(true), type.UID);
        ASSERT_EQ(batch->GetRegistrationParams().GetCount(), 1);
        EXPECT_TRUE(batch->GetRegistrationParams()[0].IsReadOnly);
        EXPECT_EQ(Ws().GetCurrentBatch(), batch);
    }
    const std::string base = VObj::GetMessageText(MSG_PL_BATCH_NAME).ToUtf8();
    EXPECT_EQ(names, (std::vector<std::string>{base, base + " 1", base + " 2"}));
    // A task with a batch already makes that one current.
    Frame.RescanChoice.TaskId = 5;
    // Task 5 already has a batch, so the command goes to it and creates no fourth one.
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_RESCAN_TASK));
    EXPECT_EQ(Ws().GetCurrentBatch()->GetName().ToUtf8(), base);
}

// The batch is in esProcess but waits for no task, so cancelling sets it back at once. Sending
// then resumes record 4 and completes it.
TEST_F(ExportCommandsTest, CancelAndSend_GoThroughTheDriver) {
    B->SetExportStage(esProcess);
    Select(*B);
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_CANCEL_EXPORT));
    EXPECT_EQ(B->GetExportStage(), esBefore);

    B->AddPartlyExportTask(4, u"/out", {}, -1, {}, u"stopped", etFolder, {});
    B->SetExportStage(esPartlyExported);
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_SEND_BATCH));
    EXPECT_EQ(B->GetExportStage(), esComplete);
    EXPECT_EQ(Ws().GetCurrentBatch(), nullptr);
}

// Declining the password leaves the types locked and opens nothing. Accepting it unlocks them and
// opens the properties, so the log has one entry for two runs.
TEST_F(ExportCommandsTest, BatchTypeProperties_AsksTheLockedTypesPassword) {
    AddCurrentType(u"Invoices");
    Ws().GetBatchTypes().SetPassword(u"secret");
    Station.BatchTypesLocked = true;
    Frame.DialogAnswer = false;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_BATCH_TYPE_PROPERTIES));
    EXPECT_TRUE(Station.AreBatchTypesLocked());
    Frame.DialogAnswer = true;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_BATCH_TYPE_PROPERTIES));
    EXPECT_FALSE(Station.AreBatchTypesLocked());
    EXPECT_EQ(Ws().GetBatchTypesPassword(), u"secret");
    EXPECT_EQ(Frame.TakeLog(), std::vector<std::string>{"BatchTypeBand"});
}

// The current type starts with a complete source. Tests that want the source question empty the
// name first.
class ScanCommandsTest : public CCommandsFixture {
protected:
    void SetUp() override {
        CCommandsFixture::SetUp();
        PageWith(Grey(20, 20));
        Select(*B);
        Type = &AddCurrentType(u"Scans");
        Type->ScanSourceOptions.SourceType = sstTwain;
        Type->ScanSourceOptions.SourceName = u"Flatbed";
    }
    CBatchType* Type = nullptr;
};

// The scan commands stay enabled without support so that the operator learns the reason when using
// them; stopping is disabled, as nothing can be running.
TEST_F(ScanCommandsTest, WithoutScanSupport_TheCommandsSaySo) {
    Commands->SetScanSupport(nullptr);
    EXPECT_TRUE(IsEnabled(Resources::ID_PL_SCAN));
    EXPECT_FALSE(IsEnabled(Resources::ID_PL_STOP_SCANNING));
    for (int command : {Resources::ID_PL_SCAN, Resources::ID_PL_SCAN_WITH_SOURCE_CHOICE,
                        Resources::ID_PL_INSERT_SCAN})
        EXPECT_CHECK_ERROR(Commands->Run(command), ERR_PL_SCAN_SUPPORT_MISSING);
    // Unlike the commands, this call does not throw. It shows the same message as a warning and
    // reports false.
    EXPECT_FALSE(Commands->ScanWithScanner(u"Flatbed"));
    ASSERT_EQ(Warnings.Warnings.size(), 1u);
    EXPECT_EQ(Warnings.Warnings[0], VObj::GetMessageText(ERR_PL_SCAN_SUPPORT_MISSING).ToUtf8());
}

// A folder source without a name leads to the source dialog, and leaving that without an answer
// starts nothing. A given answer is stored in the type, so the following commands do not ask
// again.
TEST_F(ScanCommandsTest, Scan_AsksForAMissingFolderAndStartsInTheMode) {
    Type->ScanSourceOptions.SourceType = sstVirtualScan;
    Type->ScanSourceOptions.SourceName.Empty();
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_SCAN));
    EXPECT_EQ(Frame.TakeLog(), std::vector<std::string>{"SelectSource "});
    EXPECT_TRUE(Scan.Acquired.empty());

    Frame.SourceAnswer = u"/scans";
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_SCAN));
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_INSERT_SCAN));
    Select(*B->GetFirstPage());
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_SCAN_SELECTED_PAGES));
    // One start for each command, in order: 0 for a plain scan, 1 for inserting and 2 for the
    // selected pages.
    EXPECT_EQ(Scan.Acquired, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Type->ScanSourceOptions.SourceName, u"/scans");

    Scan.Busy = true;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_STOP_SCANNING));
    EXPECT_EQ(Scan.Cancels, 1);
}

// With bstNever the pages would go into the batch being exported, so the scan is refused. With a
// new batch for each started scan it is allowed, while inserting is refused under both settings.
TEST_F(ScanCommandsTest, ExportingBatch_TakesScansOnlyIntoNewBatches) {
    B->SetExportStage(esProcess);
    Type->SeparationOptions.BatchSeparationType = bstNever;
    EXPECT_CHECK_ERROR(Commands->Run(Resources::ID_PL_SCAN), ERR_PL_MODIFY_EXPORTING_BATCH);
    EXPECT_CHECK_ERROR(Commands->Run(Resources::ID_PL_INSERT_SCAN), ERR_PL_MODIFY_EXPORTING_BATCH);
    Type->SeparationOptions.BatchSeparationType = bstScanningIsInitiated;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_SCAN));
    EXPECT_CHECK_ERROR(Commands->Run(Resources::ID_PL_INSERT_SCAN), ERR_PL_MODIFY_EXPORTING_BATCH);
    EXPECT_EQ(Scan.Acquired, std::vector<int>{0});
    B->SetExportStage(esBefore);
}

TEST_F(ScanCommandsTest, ScanWithScanner_ChoosesTheSourceOrAsks) {
    // The named scanner of the later interface is taken without a dialog.
    Type->ScanSourceOptions.SourceType = sstVirtualScan;
    Type->ScanSourceOptions.SourceName.Empty();
    // X is offered through three interfaces, and the sstWia entry is expected to win over the
    // sstTwain and sstVirtualScan ones.
    Scan.Sources = {{u"X", sstVirtualScan}, {u"X", sstTwain}, {u"X", sstWia}, {u"Y", sstWia}};
    EXPECT_TRUE(Commands->ScanWithScanner(u"X"));
    EXPECT_EQ(Type->ScanSourceOptions.SourceType, sstWia);
    EXPECT_EQ(Type->ScanSourceOptions.SourceName, u"X");
    EXPECT_GE(Type->ScanSourceOptions.ScanID, 0);
    EXPECT_TRUE(Frame.TakeLog().empty());

    // Another name: the dialog comes with it chosen; cancelled, nothing starts.
    EXPECT_FALSE(Commands->ScanWithScanner(u"Y"));
    EXPECT_EQ(Frame.TakeLog(), std::vector<std::string>{"SelectSource Y"});
    Frame.SourceAnswer = u"Y";
    EXPECT_TRUE(Commands->ScanWithScanner(u"Y"));
    EXPECT_EQ(Scan.Acquired.size(), 2u);

    // An open modal window is brought forward and no scan starts. The log still holds the dialog
    // of the accepted call before it.
    Frame.ModalOpen = true;
    EXPECT_FALSE(Commands->ScanWithScanner(u"Y"));
    EXPECT_EQ(Frame.TakeLog(), (std::vector<std::string>{"SelectSource Y", "ModalForward"}));
    Frame.ModalOpen = false;
    Scan.Busy = true;
    EXPECT_FALSE(Commands->ScanWithScanner(u"Y"));
    Scan.Busy = false;
    // The scan command's batch-types gate.
    Station.BatchTypesLocked = true;
    // With the types locked and no current type, there is nothing to take scan settings from, so
    // the call is refused.
    Ws().SetCurrentBatchTypeUID({});
    EXPECT_FALSE(Commands->ScanWithScanner(u"Y"));
    // Still the two starts from before: the open window, the busy scanner and the locked types
    // each prevented another.
    EXPECT_EQ(Scan.Acquired.size(), 2u);
}

} // namespace
