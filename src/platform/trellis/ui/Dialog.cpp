/*
 * Runs a dialog from loading its controls through the modal loop to validating and saving on OK.
 */
#include "platform/trellis/ui/Dialog.h"

#include "platform/trellis/ui/ErrorGuard.h"

namespace Trellis {

// Only the pointer is kept, so the name must outlive the dialog, as a string literal does.
CDialog::CDialog(const char* templateName, QWidget* parent)
    : CIdleWhileShown<QDialog>(parent), m_templateName(templateName) {
    setObjectName(QString::fromLatin1(templateName));
}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    bool initialised = Guard([this] { OnInitDialog(); }, this);
    // Guard has already reported the failure, so the loop is never entered.
    if (!initialised)
        return drCancel;
    return exec() == QDialog::Accepted ? drOk : drCancel;
}

VObj::CUnicodeString CDialog::GetHelpTopic() const {
    return VObj::CUnicodeString::FromUtf8(m_templateName);
}

void CDialog::OnInitDialog() {
    LoadData();
}

bool CDialog::UpdateData() {
    CSaveOutcome outcome = ValidateAndSave({this});
    // A window that refuses its save leaves no Failure: the answer is false and no message is
    // shown here.
    if (outcome.Failure)
        ShowValidationFailure(*outcome.Failure);
    return outcome.Saved;
}

void CDialog::accept() {
    // Stays false when UpdateData throws, which keeps the dialog open.
    bool saved = false;
    Guard([&] { saved = UpdateData(); }, this);
    if (saved)
        QDialog::accept();
}

} // namespace Trellis
