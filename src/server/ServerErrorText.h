#pragma once

#include "platform/veltobj/UnicodeString.h"

// Texts of capture-server failures.

// The scheme, "//", host and port of a URL: everything before the first
// "/" after "//"; the whole URL when it has no "//" or no "/" after it.
VObj::CUnicodeString GetServerPartOfUrl(const VObj::CUnicodeString& url);

// MSG_PL_ERROR_COMMUNICATING_WITH_SERVER_X for the server, then a line
// "(HTTP Error n - text)" for a status of 300 or more, then a line with the
// system error: "Timeout occurred." for ETIMEDOUT, else systemErrorText
// (the system's text for the code when empty). A client error state of
// an unreadable answer (8, 9 or 10) without any other explanation adds
// MSG_PL_SERVER_ANSWER_UNREADABLE.
VObj::CUnicodeString FormatServerErrorText(int clientError, int httpStatus,
                                           const VObj::CUnicodeString& server, int systemError,
                                           const VObj::CUnicodeString& systemErrorText = {});

// A server text that begins with "ERR_" or "MSG_" names a message of the
// catalogue, followed by up to three parameters (blank-separated; a
// parameter in single or double quotes keeps its blanks and its quotes);
// the message is built with them. Any other text, a message the catalogue
// lacks, or a quote that is not closed gives the text unchanged. Never
// raises.
VObj::CUnicodeString TranslateServerText(const VObj::CUnicodeString& text);
