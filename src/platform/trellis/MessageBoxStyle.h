#pragma once

#include <vector>

namespace Trellis {

// Message-box type codes as the station passes them: buttons in the low
// four bits, icon in the next four, default button in the next.
enum TMessageBoxType : int {
    mbOk = 0x0,
    mbOkCancel = 0x1,
    mbAbortRetryIgnore = 0x2,
    mbYesNoCancel = 0x3,
    mbYesNo = 0x4,
    mbRetryCancel = 0x5,
    mbButtonsMask = 0xF,

    mbIconStop = 0x10,
    mbIconQuestion = 0x20,
    mbIconWarning = 0x30,
    mbIconInformation = 0x40,
    mbIconMask = 0xF0,

    mbDefaultButton1 = 0x000,
    mbDefaultButton2 = 0x100,
    mbDefaultButton3 = 0x200,
    mbDefaultButtonMask = 0xF00,
};

// The answers of a message box: the pressed button.
enum TMessageBoxAnswer : int {
    idOk = 1,
    idCancel = 2,
    idAbort = 3,
    idRetry = 4,
    idIgnore = 5,
    idYes = 6,
    idNo = 7,
};

enum TMessageBoxIcon { miNone, miStop, miQuestion, miWarning, miInformation };

// The buttons of a type, left to right; an unknown button code counts as OK.
std::vector<TMessageBoxAnswer> GetMessageBoxButtons(int type);
// The button that has the focus when the box opens.
TMessageBoxAnswer GetMessageBoxDefaultAnswer(int type);
// What Escape or closing the box answers: Cancel where there is one,
// Abort for abort/retry/ignore, No for yes/no, OK for a lone OK.
TMessageBoxAnswer GetMessageBoxEscapeAnswer(int type);
TMessageBoxIcon GetMessageBoxIcon(int type);

} // namespace Trellis
