// The commands that export the current batch, cancel or resume an export,
// and open the configuration: export options, batch types, rescan tasks,
// properties and the station options.
#include "shell/MainFrameCommands.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/shell.h"
#include "resources/messages/workspace.h"
#include "resources/windows/CommandIds.h"
#include "server/ServerSettings.h"
#include "shell/CaptureServerQueries.h"
#include "shell/CommandFrame.h"
#include "shell/CommandHelpers.h"
#include "shell/ExportDriver.h"
#include "shell/ShellSettings.h"
#include "shell/StationStartup.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/ItemNames.h"
#include "workspace/PropertyUndoEvents.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <functional>
#include <memory>

using VObj::CUnicodeString;

namespace {

// Runs the action on every way out of the scope.
class CScopeExit {
public:
    // The action must be set and must not throw: it runs in a destructor, where an escaping
    // exception ends the program. Copying is deleted so that it runs once.
    explicit CScopeExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~CScopeExit() { m_action(); }
    CScopeExit(const CScopeExit&) = delete;
    CScopeExit& operator=(const CScopeExit&) = delete;

private:
    std::function<void()> m_action;
};

// A changed list goes into the item with an undo event recording the old.
template <typename TItem, typename TEvent>
void AssignRegistrationParams(TItem& item, const CRegistrationParams& params) {
    // Equal lists return early, so an edit that changed nothing leaves no undo event. Otherwise
    // the event is made before the assignment, while the item still holds the old values.
    if (item.GetRegistrationParams() == params)
        return;
    item.GetWorkspaceRef().GetUndoStack().Push(std::make_unique<TEvent>(item));
    item.GetRegistrationParams() = params;
}

} // namespace

CBatch& CMainFrameCommands::GetExportableCurrentBatch() {
    CBatch* batch = m_workspace.GetCurrentBatch();
    VOBJ_VERIFY(batch && batch->GetPageCount() > 0);
    return *batch;
}

// Asks for required values that are still missing, first in params and then in each document of
// the batch. False means the user cancelled; values accepted before that stay set. A null batch
// limits the call to params. The sheets edit copies, so a cancelled one changes nothing, and the
// changes of one call share an undo group.
bool CMainFrameCommands::AskRegistrationParameters(CRegistrationParams& params, CBatch* batch) {
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    if (!params.AreRequiredValuesSet()) {
        CRegistrationParams edited = params;
        const CUnicodeString title =
            batch ? VObj::GetMessageText(MSH_PL_SPECIFY_REG_PARAMS_TITLE, batch->GetDisplayName())
                  : VObj::GetMessageText(MSH_PL_EXPORT_HL_REG_PARAMS_TITLE);
        if (!m_frame.EditRegistrationParams(edited, title, false))
            return false;
        // Compares addresses, not contents: if params is the batch's own list, the change goes
        // through an undo event, while a list of the caller's is simply assigned.
        if (batch && &params == &batch->GetRegistrationParams())
            AssignRegistrationParams<CBatch, CBatchChangeRegParamsEvent>(*batch, edited);
        else
            params = edited;
    }
    if (!batch)
        return true;
    for (CDocument* document = batch->GetFirstDocument(); document;
         document = batch->GetNextDocument(*document)) {
        if (document->GetRegistrationParams().AreRequiredValuesSet())
            continue;
        CRegistrationParams edited = document->GetRegistrationParams();
        if (!m_frame.EditRegistrationParams(
                edited,
                VObj::GetMessageText(MSH_PL_SPECIFY_REG_PARAMS_TITLE, document->GetDisplayName()),
                true))
            return false;
        AssignRegistrationParams<CDocument, CDocumentChangeRegParamsEvent>(*document, edited);
    }
    return true;
}

// The common end of the exports that use a batch type. It stores the export type in the
// destination, where OnExport reads it to choose the command, and leaves no batch current.
void CMainFrameCommands::FinishExportCommand(const CUnicodeString& destinationUID,
                                             TExportType type) {
    // Looked up again: the export pumps messages, and the batch type may
    // have been edited or deleted meanwhile.
    if (CBatchType* destination = m_workspace.GetBatchTypes().FindByUID(destinationUID))
        destination->ExportType = type;
    m_frame.UpdateToolbarButtons();
    m_frame.UpdateExportAccelerator();
    m_workspace.ClearSelection();
    m_workspace.SetCurrentBatch(nullptr);
}

void CMainFrameCommands::OnExportTo(int command) {
    m_frame.ActivateFrame();
    CBatch& batch = GetExportableCurrentBatch();
    if (IsItemLocked(batch))
        VObj::GenerateCheck(ERR_PL_EXPORT_LOCKED_BATCH);
    if (!AskRegistrationParameters(batch.GetRegistrationParams(), &batch))
        return;
    const CBatchType* current = GetCurrentBatchType();
    VOBJ_VERIFY(current != nullptr);
    const CUnicodeString typeName = current->Name;
    CBatchType* destination = GetDestinationBatchType();
    VOBJ_VERIFY(destination != nullptr);
    const TExportType type = CommandToExportType(command);
    // A reference, so what the user accepts in a sheet stays with the destination batch type for
    // later exports. The request below takes a copy.
    CExportOptions& options = destination->ExportOptions;
    bool accepted = true;
    // A sheet is shown if the options of that export type ask for it; otherwise the stored options
    // are used as they are and accepted stays true.
    if (type == etFolder && options.FolderOptions.ShowBeforeExport)
        accepted = m_frame.EditFolderExportOptions(options.FolderOptions);
    else if (type == etFTP && options.FTPOptions.ShowBeforeExport)
        accepted = m_frame.EditFtpExportOptions(options.FTPOptions);
    else if (type == etGW && options.GWOptions.ShowBeforeExport)
        accepted = m_frame.EditGWExportOptions(options.GWOptions);
    if (!accepted)
        return;

    // The batch's own values go only into the export's copy.
    CExportRequest request;
    request.Type = type;
    request.Options = options;
    if (type == etFolder) {
        request.Options.FolderOptions.RegistrationParams = batch.GetRegistrationParams();
        request.Options.FolderOptions.BatchTypeName = typeName;
    } else if (type == etFTP) {
        request.Options.FTPOptions.RegistrationParams = batch.GetRegistrationParams();
        request.Options.FTPOptions.BatchTypeName = typeName;
    }
    // Copied before the export, because destination may no longer exist when ExportBatch returns;
    // FinishExportCommand looks the type up by this UID.
    const CUnicodeString destinationUID = destination->UID;
    m_driver.ExportBatch(batch, std::move(request));
    FinishExportCommand(destinationUID, type);
}

void CMainFrameCommands::OnExportToHollinder(int) {
    m_frame.ActivateFrame();
    CBatch& batch = GetExportableCurrentBatch();
    // A task ID of -1 marks a batch that belongs to no server task. A task's batch goes through
    // ExportTaskBatch, with no options sheet and no questions about registration values.
    if (batch.GetCaptureServerTaskID() != -1) {
        ExportTaskBatch(batch.GetCaptureServerTaskID());
        return;
    }
    if (IsItemLocked(batch))
        VObj::GenerateCheck(ERR_PL_EXPORT_LOCKED_BATCH);
    if (!AskRegistrationParameters(batch.GetRegistrationParams(), &batch))
        return;
    const CUnicodeString uid = m_workspace.GetCurrentBatchTypeUID();
    VOBJ_VERIFY(GetCurrentBatchType() != nullptr);
    CBatchType* destination = GetDestinationBatchType();
    VOBJ_VERIFY(destination != nullptr);
    const CUnicodeString destinationUID = destination->UID;
    CHLExportOptions& part = destination->ExportOptions.HLOptions;

    // Whatever way the command ends, the batch type keeps none of this
    // export's values: its parameters come back (after an export without
    // a batch type only their names stay, unless the type remembers the
    // values), and the sheet's batch name and description go.
    const CRegistrationParams saved = part.RegistrationParameters;
    // These are declared before the scope guard, which captures them by reference. Locals are
    // destroyed in reverse order, so the guard still finds them when it runs.
    CRegistrationParams params;
    bool exported = false;
    const CScopeExit restore([&] {
        CBatchType* type = m_workspace.GetBatchTypes().FindByUID(destinationUID);
        if (!type)
            return;
        CHLExportOptions& options = type->ExportOptions.HLOptions;
        options.RegistrationParameters = saved;
        // exported is set after ExportBatch has returned, so a cancelled sheet or an exception
        // leaves the saved list in place.
        if (exported && uid.IsEmpty()) {
            options.RegistrationParameters = params;
            if (!options.SpecifyRegistrationParameters)
                for (CRegistrationParam& param : options.RegistrationParameters)
                    param.Value.Empty();
        }
        options.BatchName.Empty();
        options.BatchDescription.Empty();
    });

    if (!uid.IsEmpty())
        part.RegistrationParameters = batch.GetRegistrationParams();
    VObj::CArray<CUnicodeString> names;
    // Both branches fill params with the values to send and names with their names. With the sheet
    // they are what the user accepted; without it they follow the server's property definitions,
    // and the user is asked just for required values that are missing.
    if (part.ShowBeforeExport) {
        if (!m_frame.EditHLExportOptions(part, batch.GetDisplayName()))
            return;
        params = part.RegistrationParameters;
        for (const CRegistrationParam& param : params)
            names.Add(param.Name);
    } else {
        for (const CServerPropertyDef& definition : m_server.GetBatchTypeProperties(part)) {
            names.Add(definition.Name);
            CRegistrationParam param;
            param.Name = definition.Name;
            param.IsRequired = definition.IsRequired;
            // A stored parameter of the same name supplies the value and the read-only mark, while
            // the server decides whether it is required. A definition without a match gets no
            // value here.
            const auto known = std::find_if(
                part.RegistrationParameters.begin(), part.RegistrationParameters.end(),
                [&](const CRegistrationParam& p) { return p.Name == definition.Name; });
            if (known != part.RegistrationParameters.end()) {
                param.Value = known->Value;
                param.IsReadOnly = known->IsReadOnly;
            }
            params.Add(std::move(param));
        }
        if (!AskRegistrationParameters(params, nullptr))
            return;
    }
    if (!uid.IsEmpty()) {
        // Batch parameters that are not in names yet are sent as well, without doubling the
        // others. With names A and B and batch parameters B and C the list becomes A, B, C. The
        // batch type's UID follows under a name that OnRescanTask recognizes.
        for (const CRegistrationParam& param : batch.GetRegistrationParams())
            if (!names.Contains(param.Name))
                params.Add(param);
        CRegistrationParam typeParam;
        typeParam.Name = BatchTypeUidParamName;
        typeParam.Value = uid;
        params.Add(std::move(typeParam));
    }

    CExportRequest request;
    request.Type = etHL;
    request.Options = destination->ExportOptions;
    request.Options.HLOptions.RegistrationParameters = params;
    m_driver.ExportBatch(batch, std::move(request));
    exported = true;
    FinishExportCommand(destinationUID, etHL);
}

// Runs the export type stored in the destination batch type as if the user had chosen that
// command, whose own checks on locks and registration values then apply.
void CMainFrameCommands::OnExport(int) {
    CBatch& batch = GetExportableCurrentBatch();
    if (batch.GetCaptureServerTaskID() != -1) {
        ExportTaskBatch(batch.GetCaptureServerTaskID());
        return;
    }
    const CBatchType* destination = GetDestinationBatchType();
    VOBJ_VERIFY(destination != nullptr);
    const int command = ExportTypeToCommand(destination->ExportType);
    if (command == Resources::ID_PL_EXPORT_TO_HOLLINDER)
        OnExportToHollinder(command);
    else
        OnExportTo(command);
}

// Exports the batch of a server task. No batch type is involved, so the request sets just the
// export type and the server path, and the selection is cleared here instead of through
// FinishExportCommand, which would store an export type.
void CMainFrameCommands::ExportTaskBatch(int32_t captureServerTaskId) {
    CBatch* batch = m_workspace.FindBatchByTaskID(captureServerTaskId);
    if (!batch || !batch->HasChildren())
        VObj::GenerateCheck(ERR_PL_TASK_BATCH_ABSENT);
    if (IsItemLocked(*batch))
        VObj::GenerateCheck(ERR_PL_EXPORT_LOCKED_BATCH);
    CExportRequest request;
    request.Type = etHL;
    // The server set for rescan tasks comes first; if that setting is empty, the log server takes
    // its place.
    const CUnicodeString& rescanServer = GetShellSettings().RescanTaskServer;
    request.Options.HLOptions.LocalProjectPath =
        rescanServer.IsEmpty() ? ServerSettings::GetLogServer() : rescanServer;
    m_driver.ExportBatch(*batch, std::move(request));
    m_workspace.ClearSelection();
    m_workspace.SetCurrentBatch(nullptr);
}

void CMainFrameCommands::OnExportOptions(int) {
    VOBJ_VERIFY(GetCurrentBatchType() != nullptr);
    CBatchType* defaultType = GetDefaultBatchType();
    VOBJ_VERIFY(defaultType != nullptr);
    m_frame.EditExportOptions(defaultType->ExportOptions, defaultType->ExportType);
}

void CMainFrameCommands::OnBatchTypes(int) {
    m_frame.ShowBatchTypes();
    m_frame.UpdateBatchTypeBand();
}

void CMainFrameCommands::OnBatchTypeProperties(int) {
    // An accepted password unlocks the types for the station and is handed to the workspace, so
    // this branch is skipped until they are locked again. Cancelling ends the command with the
    // lock unchanged.
    if (m_station.AreBatchTypesLocked()) {
        const CUnicodeString password = m_workspace.GetBatchTypes().GetPassword();
        if (!m_frame.AskBatchTypesPassword(password))
            return;
        m_station.SetBatchTypesLocked(false);
        m_workspace.SetBatchTypesPassword(password);
    }
    VOBJ_VERIFY(!m_workspace.GetCurrentBatchTypeUID().IsEmpty());
    CBatchType* type = GetCurrentBatchType();
    VOBJ_VERIFY(type != nullptr);
    if (m_frame.EditBatchTypeProperties(*type))
        m_frame.UpdateBatchTypeBand();
}

// Opens the batch of a rescan task the user chooses. A batch that already carries the task's ID is
// just selected, so choosing the same task again makes no second batch while the first is in the
// workspace.
void CMainFrameCommands::OnRescanTask(int) {
    CRescanTaskChoice choice;
    if (!m_frame.ChooseRescanTask(choice) || choice.TaskId == -1)
        return;
    CBatch* batch = m_workspace.FindBatchByTaskID(choice.TaskId);
    if (!batch) {
        CUnicodeString typeUID;
        CRegistrationParams params;
        for (const CNamedValue& value : choice.Values) {
            // The batch type's UID travels among the task's values and is taken out here to create
            // the batch with that type. The other values become read-only registration parameters.
            if (value.Name == BatchTypeUidParamName) {
                typeUID = value.Value;
                continue;
            }
            CRegistrationParam param;
            param.Name = value.Name;
            param.Value = value.Value;
            param.IsReadOnly = true;
            params.Add(std::move(param));
        }
        CUnicodeString name = choice.Name.Trimmed();
        CUnicodeString problem;
        if (name.IsEmpty() || !CheckItemName(name, problem))
            name = VObj::GetMessageText(MSG_PL_BATCH_NAME);
        // The number is added to the base each time, not to the last try: with Scan and Scan 1
        // taken the result is Scan 2, not Scan 1 2.
        const CUnicodeString base = name;
        for (int32_t n = 1; m_workspace.HasBatchNamed(name); ++n)
            name = base + u" " + VObj::UnicodeStr(n);
        // The server's scale runs from -2 to 2; a value outside it counts as
        // the nearest end.
        const TPriority priority =
            static_cast<TPriority>(std::clamp(choice.ServerPriority + 2, 0, 4));
        batch = m_workspace.NewBatch(m_workspace.GetLastBatch(), typeUID, choice.TaskId, &params,
                                     name, priority, nullptr, true);
        if (!batch)
            return;
    }
    m_workspace.SelectItem(batch, false, false);
}

void CMainFrameCommands::OnProperties(int) {
    VOBJ_VERIFY(m_workspace.GetSelectedCount() == 1);
    CWorkspaceItem* item = m_workspace.GetFirstSelectedItem();
    VOBJ_VERIFY(item != nullptr);
    m_frame.ShowProperties(*item);
}

void CMainFrameCommands::OnOptions(int) {
    if (m_frame.ShowOptions())
        m_frame.RedrawAll();
}

void CMainFrameCommands::OnCancelExport(int) {
    VOBJ_VERIFY(IsSelectionOf(ikBatch));
    CBatch* batch = m_workspace.GetFirstSelectedItem()->GetBatch();
    // Cancelling needs a running export, the same stage in which CheckCurrentBatchNotExporting
    // refuses changes to the batch.
    VOBJ_VERIFY(batch->GetExportStage() == esProcess);
    m_driver.CancelExport(*batch);
}

void CMainFrameCommands::OnSendBatch(int) {
    VOBJ_VERIFY(IsSelectionOf(ikBatch));
    CBatch* batch = m_workspace.GetFirstSelectedItem()->GetBatch();
    m_driver.SendBatch(*batch);
    // As after an export, no batch stays selected or current once this one has been handed to the
    // driver.
    m_workspace.ClearSelection();
    m_workspace.SetCurrentBatch(nullptr);
}
