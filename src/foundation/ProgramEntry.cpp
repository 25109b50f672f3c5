/*
 * Wraps the program's main function so that the static part is left before it and entered again
 * after it, with escaping library errors turned into an exit code.
 */
#include "foundation/ProgramEntry.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/StaticPart.h"
#include "platform/veltobj/Warning.h"

#include <new>

int RunProgramEntry(int argc, char** argv, const TProgramMainFunction& mainFunction) {
    VObj::EndStaticPart();
    // Stays -1 when the error flag keeps the main function from running.
    int exitCode = -1;
    if (!VObj::GetErrorFlag()) {
        try {
            exitCode = mainFunction(argc, argv);
        } catch (const VObj::CException& error) {
            VObj::Warning(error);
            exitCode = -1;
        } catch (const std::bad_alloc&) {
            VObj::Warning(VObj::CMemoryException());
            exitCode = -1;
        }
    }
    // Reached after a normal return and after either handler.
    VObj::BeginStaticPart();
    return exitCode;
}

VObj::CUnicodeString GetProgramModulePath() {
    VObj::CUnicodeString path = VObj::FileSystem::GetProgramPath();
    VOBJ_VERIFY(!path.IsEmpty());
    return path;
}
