#pragma once

#include "platform/trellis/MessageBoxStyle.h"
#include "platform/veltobj/UnicodeString.h"

class QWidget;

namespace Trellis {

// Every message box of the station goes through this interface, so that
// tests answer boxes without a display. Called on the main thread.
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows a modal box over the owner (null: the active window) with the
    // buttons and icon of the type (MessageBoxStyle.h); answers the pressed
    // button, the type's escape answer for Escape or closing. The text is
    // plain text, never read as markup.
    virtual int ShowMessageBox(QWidget* owner, const VObj::CUnicodeString& text,
                               const VObj::CUnicodeString& caption, int type) = 0;
};

// Installs the boxes (null restores the real ones) and answers the previous
// ones (null for the real ones). The caller keeps them alive while set.
IMessageBoxes* SetMessageBoxes(IMessageBoxes* boxes);

// The window a box or chooser without an owner belongs to: the modal window
// open now, else the active one.
QWidget* GetDefaultOwner(QWidget* owner);

// An empty caption shows the application's name.
int MessageBox(QWidget* owner, const VObj::CUnicodeString& text, int type = mbOk,
               const VObj::CUnicodeString& caption = {});

} // namespace Trellis
