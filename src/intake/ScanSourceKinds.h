#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "workspace/ScanSourceOptions.h"

#include <cstdint>

// The kinds of scan sources as the station names them. A batch type
// stores Isis, Twain, Wia or VirtualScan; SANE devices come under Twain,
// the kind other stations store for an ordinary scanner, so that
// exchanged batch types keep their meaning, and lists call that kind SANE.

// The scanner layer's kind of a batch type's kind (Isis 1, Twain 0, Wia 2);
// VirtualScan or another value is an internal error.
int32_t ToFeedwellSourceKind(TScanSourceType kind);
// The suffix a list shows after a source's name: " (ISIS)", " (SANE)",
// " (WIA)", " (<folder import>)" for VirtualScan, empty for another value.
VObj::CUnicodeString GetScanSourceKindSuffix(int32_t kind);
// The scanner layer's name of its kind: "TWAIN", "ISIS", "WIA", "All" (3);
// another value is an internal error.
VObj::CUnicodeString GetSourceKindName(int32_t feedwellKind);
// The extension of a per-source settings file: "Isis", "Twain", "Wia";
// another value is an internal error.
VObj::CUnicodeString GetSourceSettingsExtension(TScanSourceType kind);
