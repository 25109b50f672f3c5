#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportType.h"

// Addresses of export destinations, shared by the exporters and the
// dialogs.

// The server part of an address: "http://" or "https://" (any letter case
// in the address, lower case in the answer) and the host with its port, up
// to the first "/" or "\". The empty text for an address with another
// scheme or none, with nothing after the scheme, or with a separator right
// after it. No scheme is ever added.
VObj::CUnicodeString ExtractServerAddress(const VObj::CUnicodeString& address);

// Splits a stored project address (server address, "/", project path,
// optionally ";" user ";" protected password) and answers the project
// address, the text before the first ";". The user is the text between the
// first and the second ";" (to the end without a second), the password the
// unprotected text after the second ";"; a ";" in last position leaves the
// following part empty, no ";" leaves both empty. The project folder is the
// project address after the server address and its separator, without a
// trailing separator, cut before its last separator ("/" or "\"); empty
// when no separator remains or the address has no server part.
VObj::CUnicodeString SplitServerProjectAddress(const VObj::CUnicodeString& address,
                                               VObj::CUnicodeString& projectFolder,
                                               VObj::CUnicodeString& user,
                                               VObj::CUnicodeString& password);

// The text shown for a destination in the export history, logs and
// messages: the destination id before its first "|" when the id is not
// empty; otherwise, with options, the destination of that type (the folder;
// "ftp://" with the FTP URL's host and path, or the URL as it is when it does
// not parse; "HL: " with the server and the project name, or the folder of
// a project address without server; "GW: " with the server location and
// the workflow); the empty text without options. A type outside the
// table is an internal error.
VObj::CUnicodeString GetExportDestinationText(const VObj::CUnicodeString& destinationId,
                                              const CExportOptions* options, TExportType type);
