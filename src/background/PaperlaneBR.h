#pragma once

#include "platform/veltobj/File.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// What the station and its background export process agree on: the name of
// the connection, the remote class with its method texts, the notice of a
// finished task and the form of a task id in a call or notice. The task
// itself travels in the export task and result files.
namespace PaperlaneBR {

// The background export process's program file, next to the station's.
inline constexpr const char16_t* ProgramName = u"paperlane-br";

// The remote class and its methods.
inline constexpr const char16_t* RemoteClassName = u"PaperlaneBR::PaperlaneBR";
inline constexpr const char16_t* ConstructorMethod = u"PaperlaneBR()";
inline constexpr const char16_t* DestructorMethod = u"~PaperlaneBR()";
inline constexpr const char16_t* AddTaskMethod = u"AddTask(int)";
inline constexpr const char16_t* CancelTaskMethod = u"CancelTask(int)";
// Sent to every connected station when a task has its result file (or
// cannot get one); the data is the task id.
inline constexpr const char16_t* TaskProcessedNotice = u"ExportBatchProcessed(int)";

// "Tovin.PaperlaneBR.<edition tag>.<user name>": one background process
// serves one user of one edition.
VObj::CUnicodeString GetBRConnectionName();

// A task id as the argument of a call or the data of a notice: 4 bytes,
// little-endian. Reading raises ERR_BAD_ARCHIVE for other data.
void WriteTaskId(VObj::CMemoryFile& file, int32_t taskId);
int32_t ReadTaskId(VObj::CMemoryFile& file);

// The background process's object as the station sees it.
class IPaperlaneBR : public virtual VObj::IObject {
public:
    // Hands over a task whose task file is written; answers at once.
    virtual void AddTask(int32_t taskId) = 0;
    // Asks the background process to stop a task, queued or running.
    virtual void CancelTask(int32_t taskId) = 0;
};

} // namespace PaperlaneBR
