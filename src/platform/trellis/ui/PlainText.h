#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <QString>

class QLabel;

namespace Trellis {

// Names (of batches, documents, files, scanners) are shown as they are:
// never read as markup, which Qt guesses for labels and tooltips that look
// like it.

// A label showing the text as plain text.
void SetPlainText(QLabel* label, const VObj::CUnicodeString& text);
// A tooltip text that shows the text literally, line breaks kept.
QString PlainToolTip(const VObj::CUnicodeString& text);

} // namespace Trellis
