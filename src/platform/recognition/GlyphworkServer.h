#pragma once

#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// The recognition server as the export sees it: exactly the calls the
// export makes, in the server's order. The export opens the server at a
// location, and hands over each document or loose page as a batch of its
// own in a workflow: create the batch, set its option (documents only), add
// the file, submit. Failures raise VObj::CException (the server's own
// errors ERR_GW_... of resources/messages/recognition.h, file errors);
// calls out of order are internal errors. Objects are reference-counted
// and belong to the thread that made them.
namespace Recognition {

class IGlyphworkBatchSettings : public virtual VObj::IObject {
public:
    // The export sets 5 for a batch made from a document.
    virtual void SetOption(int32_t value) = 0;
};

class IGlyphworkBatch : public virtual VObj::IObject {
public:
    // Adds a file to the batch; the text goes with it (the export passes an
    // empty one). The file is copied: the caller's file is left as it is
    // and may be removed once the batch is submitted.
    virtual void AddFile(const VObj::CUnicodeString& path, const VObj::CUnicodeString& text) = 0;
    // The batch's settings, the same object at every call.
    virtual VObj::CPtr<IGlyphworkBatchSettings> GetSettings() = 0;
};

class IGlyphworkServer : public virtual VObj::IObject {
public:
    // Opens the server at its location (for the hot folder: the folder).
    virtual void Connect(const VObj::CUnicodeString& serverLocation) = 0;
    // A new, empty batch of the workflow. After Connect.
    virtual VObj::CPtr<IGlyphworkBatch> CreateBatch(const VObj::CUnicodeString& workflow) = 0;
    // Hands the batch over to the workflow it was made for; answers the
    // server's name for it. A batch is submitted once; one dropped without
    // being submitted leaves nothing behind.
    virtual VObj::CUnicodeString SubmitBatch(IGlyphworkBatch* batch,
                                             const VObj::CUnicodeString& workflow) = 0;
};

// The name under which the server object is registered with the object
// factory: the hot folder's by RegisterRecognitionObjects, a test's fake
// in its place.
inline constexpr const char* GlyphworkServerClassName = "Glyphwork.Server";

// Registers the hot-folder server under GlyphworkServerClassName.
void RegisterRecognitionObjects();
// A new server object of the registered kind; nothing registered is an
// internal error.
VObj::CPtr<IGlyphworkServer> CreateGlyphworkServer();

} // namespace Recognition
