/*
 * Holds one process-wide pointer that a setter swaps and a getter hands out, without owning it.
 */
#include "workspace/ExportTaskFiles.h"

namespace {

IExportTaskFiles* installedFiles = nullptr;

} // namespace

IExportTaskFiles* SetExportTaskFiles(IExportTaskFiles* files) {
    IExportTaskFiles* previous = installedFiles;
    installedFiles = files;
    return previous;
}

IExportTaskFiles* GetExportTaskFiles() {
    return installedFiles;
}
