/*
 * Checks how one message box type number is taken apart. The number combines a button set, an icon
 * and a default button, and four functions each read one aspect of it: the buttons, the default
 * answer, the answer for Escape and the icon.
 */
#include "platform/trellis/MessageBoxStyle.h"

#include <gtest/gtest.h>

namespace Trellis {
namespace {

struct CStyleCase {
    int Type;
    // The order matters, since the default button is chosen by position: mbDefaultButton3 on Yes,
    // No, Cancel picks Cancel.
    std::vector<TMessageBoxAnswer> Buttons;
    TMessageBoxAnswer Default;
    // Depends on the button set and not on the default: with Abort, Retry, Ignore and the second
    // button as default, Enter's answer is Retry while Escape still gives Abort.
    TMessageBoxAnswer Escape;
    TMessageBoxIcon Icon;
};

TEST(MessageBoxStyleTest, Type_ButtonsDefaultEscapeAndIcon) {
    const CStyleCase cases[] = {
        {mbOk, {idOk}, idOk, idOk, miNone},
        {mbOkCancel | mbIconWarning, {idOk, idCancel}, idOk, idCancel, miWarning},
        // The station's question box: stop icon, Escape and closing abort.
        {mbAbortRetryIgnore | mbIconStop, {idAbort, idRetry, idIgnore}, idAbort, idAbort, miStop},
        {mbAbortRetryIgnore | mbDefaultButton2,
         {idAbort, idRetry, idIgnore},
         idRetry,
         idAbort,
         miNone},
        {mbYesNoCancel | mbIconQuestion | mbDefaultButton3,
         {idYes, idNo, idCancel},
         idCancel,
         idCancel,
         miQuestion},
        {mbYesNo | mbDefaultButton2, {idYes, idNo}, idNo, idNo, miNone},
        {mbRetryCancel | mbIconInformation, {idRetry, idCancel}, idRetry, idCancel, miInformation},
        // A default button beyond the last one is the last; unknown buttons are OK.
        {mbYesNo | mbDefaultButton3, {idYes, idNo}, idNo, idNo, miNone},
        {0x9, {idOk}, idOk, idOk, miNone},
    };
    for (const CStyleCase& c : cases) {
        SCOPED_TRACE(c.Type);
        EXPECT_EQ(GetMessageBoxButtons(c.Type), c.Buttons);
        EXPECT_EQ(GetMessageBoxDefaultAnswer(c.Type), c.Default);
        EXPECT_EQ(GetMessageBoxEscapeAnswer(c.Type), c.Escape);
        EXPECT_EQ(GetMessageBoxIcon(c.Type), c.Icon);
    }
}

} // namespace
} // namespace Trellis
