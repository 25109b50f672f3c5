/*
 * Maps source kinds to the scanner layer's numbers, to list texts and to file name extensions, by
 * plain switches without state.
 */
#include "intake/ScanSourceKinds.h"

#include "platform/feedwell/FeedwellInterfaces.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/scan.h"

// A folder import has no counterpart in the scanner layer, so callers must branch off
// sstVirtualScan before they come here.
int32_t ToFeedwellSourceKind(TScanSourceType kind) {
    switch (kind) {
    case sstIsis:
        return Feedwell::fskIsis;
    case sstTwain:
        return Feedwell::fskTwain;
    case sstWia:
        return Feedwell::fskWia;
    default:
        VOBJ_INTERNAL_ERROR();
    }
}

// Display only, hence the lenient empty result for an unknown kind.
VObj::CUnicodeString GetScanSourceKindSuffix(int32_t kind) {
    switch (kind) {
    case sstIsis:
        return u" (ISIS)";
    case sstTwain:
        return u" (SANE)";
    case sstWia:
        return u" (WIA)";
    case sstVirtualScan:
        return VObj::CUnicodeString(u" (") + VObj::GetMessageText(MSG_PL_IMPORT_FROM_FOLDER) + u")";
    default:
        return {};
    }
}

VObj::CUnicodeString GetSourceKindName(int32_t feedwellKind) {
    switch (feedwellKind) {
    case Feedwell::fskTwain:
        return u"TWAIN";
    case Feedwell::fskIsis:
        return u"ISIS";
    case Feedwell::fskWia:
        return u"WIA";
    case 3:
        return u"All";
    default:
        VOBJ_INTERNAL_ERROR();
    }
}

// GetSourceSettingsPath makes this part of a file name; changing a text would leave settings
// already saved under the old name unfound.
VObj::CUnicodeString GetSourceSettingsExtension(TScanSourceType kind) {
    switch (kind) {
    case sstIsis:
        return u"Isis";
    case sstTwain:
        return u"Twain";
    case sstWia:
        return u"Wia";
    default:
        VOBJ_INTERNAL_ERROR();
    }
}
