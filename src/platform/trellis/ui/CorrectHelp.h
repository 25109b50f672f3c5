#pragma once

#include "platform/trellis/ui/Dialog.h"
#include "platform/trellis/ui/PropertyPage.h"

// Bases of the station's dialogs and property pages: their help topic is
// "Shared\" followed by the window library's (the template name).
class CCorrectHelpDialog : public Trellis::CDialog {
public:
    using Trellis::CDialog::CDialog;
    VObj::CUnicodeString GetHelpTopic() const override {
        return u"Shared\\" + Trellis::CDialog::GetHelpTopic();
    }
};

class CCorrectHelpPropertyPage : public Trellis::CPropertyPage {
public:
    using Trellis::CPropertyPage::CPropertyPage;
    VObj::CUnicodeString GetHelpTopic() const override {
        return u"Shared\\" + Trellis::CPropertyPage::GetHelpTopic();
    }
};
