/*
 * Shows message boxes through a replaceable implementation, by default one built on QMessageBox.
 * MessageBox fills in a missing caption and owner and passes the call to the implementation
 * g_boxes holds. The Qt one derives icon, buttons, default and escape answer from the type, then
 * translates the pressed button back into a station answer. GetDefaultOwner is shared with the
 * file choosers.
 */
#include "platform/trellis/ui/MessageBoxes.h"

#include "platform/trellis/ui/QtText.h"
#include "platform/trellis/ui/Replaceable.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Trellis {

namespace {

QMessageBox::StandardButton ToStandardButton(TMessageBoxAnswer answer) {
    switch (answer) {
    case idCancel:
        return QMessageBox::Cancel;
    case idAbort:
        return QMessageBox::Abort;
    case idRetry:
        return QMessageBox::Retry;
    case idIgnore:
        return QMessageBox::Ignore;
    case idYes:
        return QMessageBox::Yes;
    case idNo:
        return QMessageBox::No;
    // An answer without a case of its own becomes the OK button.
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon ToQtIcon(TMessageBoxIcon icon) {
    switch (icon) {
    case miStop:
        return QMessageBox::Critical;
    case miQuestion:
        return QMessageBox::Question;
    case miWarning:
        return QMessageBox::Warning;
    case miInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

class CQtMessageBoxes : public IMessageBoxes {
public:
    int ShowMessageBox(QWidget* owner, const VObj::CUnicodeString& text,
                       const VObj::CUnicodeString& caption, int type) override {
        QMessageBox box(ToQtIcon(GetMessageBoxIcon(type)), ToQString(caption), ToQString(text),
                        QMessageBox::NoButton, owner);
        box.setTextFormat(Qt::PlainText);
        // Keeps each button with its answer, so the click is returned as a station answer and not
        // as Qt's button code.
        std::vector<std::pair<QAbstractButton*, TMessageBoxAnswer>> buttons;
        for (TMessageBoxAnswer answer : GetMessageBoxButtons(type))
            buttons.emplace_back(box.addButton(ToStandardButton(answer)), answer);
        // The default and escape buttons are looked up among those already in the box, so this
        // must come after the loop that adds them.
        box.setDefaultButton(ToStandardButton(GetMessageBoxDefaultAnswer(type)));
        TMessageBoxAnswer escape = GetMessageBoxEscapeAnswer(type);
        box.setEscapeButton(ToStandardButton(escape));
        box.exec();
        for (const auto& [button, answer] : buttons)
            if (box.clickedButton() == button)
                return answer;
        // Reached when the clicked button is none of the added ones; the box then counts as
        // dismissed.
        return escape;
    }
};

// Must be defined before g_boxes, which is constructed from it.
CQtMessageBoxes g_qtBoxes;
CReplaceable<IMessageBoxes> g_boxes(g_qtBoxes);

} // namespace

QWidget* GetDefaultOwner(QWidget* owner) {
    if (owner)
        return owner;
    // The answer is null when there is neither a modal nor an active window; the dialog then has
    // no parent.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

IMessageBoxes* SetMessageBoxes(IMessageBoxes* boxes) {
    return g_boxes.Set(boxes);
}

int MessageBox(QWidget* owner, const VObj::CUnicodeString& text, int type,
               const VObj::CUnicodeString& caption) {
    VObj::CUnicodeString shownCaption =
        caption.IsEmpty() ? FromQString(QApplication::applicationDisplayName()) : caption;
    return g_boxes.Get().ShowMessageBox(GetDefaultOwner(owner), text, shownCaption, type);
}

} // namespace Trellis
