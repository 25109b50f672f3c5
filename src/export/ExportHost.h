#pragma once

// What the batch exporter needs of the program around it while it runs:
// one pass of the message loop and of the idle processing, between pages
// and items and while an upload runs, so that the window stays responsive
// and the operator's stop command (CBatchExporter::Cancel) can arrive. The
// station's main window pumps its event loop; a program without a window
// checks its own stop flag there. Called on the exporter's thread; a
// failure it raises is shown as a warning and the export goes on.
//
// A host that keeps the resume values for a process that may be killed
// (the background export process) is told each time they change: right
// before the destination is made (so a kill then leaves no destination the
// resume values do not name), once it is open, after each delivered item
// and after a partial item was removed.
struct CExportResumeValues;

class IExportHost {
public:
    virtual ~IExportHost() = default;
    virtual void PumpMessagesAndIdle() = 0;
    // Called on the exporter's thread; a failure it raises is shown as a
    // warning and the export goes on.
    virtual void OnResumeValuesChanged(const CExportResumeValues&) {}
};
