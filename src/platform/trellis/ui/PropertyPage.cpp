/*
 * Builds a page's widgets on demand. EnsureCreated runs CreateControls and then OnInitDialog,
 * which by default loads the data, and it remembers whether that worked. The template name also
 * serves as object name and default help topic.
 */
#include "platform/trellis/ui/PropertyPage.h"

#include "platform/trellis/ui/ErrorGuard.h"

namespace Trellis {

// Only the pointer to the template name is kept, so the string must outlive the page; a literal
// does.
CPropertyPage::CPropertyPage(const char* templateName, const VObj::CUnicodeString& title)
    : m_templateName(templateName), m_title(title) {
    setObjectName(QString::fromLatin1(templateName));
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::SetHeader(const VObj::CUnicodeString& title,
                              const VObj::CUnicodeString& subtitle) {
    m_headerTitle = title;
    m_headerSubtitle = subtitle;
}

VObj::CUnicodeString CPropertyPage::GetHelpTopic() const {
    return VObj::CUnicodeString::FromUtf8(m_templateName);
}

void CPropertyPage::OnInitDialog() {
    LoadData();
}

bool CPropertyPage::EnsureCreated() {
    if (m_created || m_creationFailed)
        return m_created;
    // m_created is set only after the whole step returns, so IsCreated still answers false inside
    // CreateControls and OnInitDialog.
    m_created = Guard(
        [this] {
            CreateControls();
            // Widgets made inside a page that is already on screen would
            // appear only after the next pass of the loop.
            if (isVisible())
                for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                        child->show();
            OnInitDialog();
        },
        this);
    m_creationFailed = !m_created;
    return m_created;
}

} // namespace Trellis
