/*
 * Moves the finished text into the exception, which later hands it out unaltered.
 */
#include "export/MessageException.h"

CMessageException::CMessageException(VObj::CUnicodeString text) : m_text(std::move(text)) {}
