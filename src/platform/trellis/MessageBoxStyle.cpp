/*
 * Decodes a message-box type code by masking one field at a time. The default and Escape answers
 * are both picked from the list GetMessageBoxButtons returns, so neither can name a button the box
 * lacks.
 */
#include "platform/trellis/MessageBoxStyle.h"

#include <algorithm>

namespace Trellis {

std::vector<TMessageBoxAnswer> GetMessageBoxButtons(int type) {
    switch (type & mbButtonsMask) {
    case mbOkCancel:
        return {idOk, idCancel};
    case mbAbortRetryIgnore:
        return {idAbort, idRetry, idIgnore};
    case mbYesNoCancel:
        return {idYes, idNo, idCancel};
    case mbYesNo:
        return {idYes, idNo};
    case mbRetryCancel:
        return {idRetry, idCancel};
    default:
        return {idOk};
    }
}

TMessageBoxAnswer GetMessageBoxDefaultAnswer(int type) {
    std::vector<TMessageBoxAnswer> buttons = GetMessageBoxButtons(type);
    // mbDefaultButton3 (0x200) shifts down to index 2; with mbYesNo, which has two buttons, the
    // clamp makes it 1, so idNo.
    size_t index = static_cast<size_t>((type & mbDefaultButtonMask) >> 8);
    return buttons[std::min(index, buttons.size() - 1)];
}

TMessageBoxAnswer GetMessageBoxEscapeAnswer(int type) {
    std::vector<TMessageBoxAnswer> buttons = GetMessageBoxButtons(type);
    // The order decides: mbYesNoCancel holds both idCancel and idNo, and answers idCancel because
    // it is tried first.
    for (TMessageBoxAnswer answer : {idCancel, idAbort, idNo})
        if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end())
            return answer;
    return buttons.front();
}

TMessageBoxIcon GetMessageBoxIcon(int type) {
    switch (type & mbIconMask) {
    case mbIconStop:
        return miStop;
    case mbIconQuestion:
        return miQuestion;
    case mbIconWarning:
        return miWarning;
    case mbIconInformation:
        return miInformation;
    default:
        return miNone;
    }
}

} // namespace Trellis
