/*
 * Places a caption, a page view, two scroll bars and a navigation bar by hand, without a Qt
 * layout. The constructor makes these child widgets and hands the bars to the view;
 * BuildNavigationBar later fills the navigation bar with buttons for the commands of a toolbar
 * resource. A resize and a rebuilt bar both end in LayOut, which measures the caption and the bars
 * and has LayOutPageViewFrame divide the remaining area.
 */
#include "shell/ui/PageViewFrame.h"

#include "platform/trellis/ui/CommandActions.h"
#include "platform/trellis/ui/Geometry.h"
#include "platform/trellis/ui/QtText.h"
#include "shell/PageViewFrameLayout.h"
#include "shell/ui/PageView.h"

#include "resources/windows/WindowResources.h"

#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

CPageViewFrame::CPageViewFrame(QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)),
      m_horizontal(new QScrollBar(Qt::Horizontal, this)),
      m_vertical(new QScrollBar(Qt::Vertical, this)), m_navigation(new QWidget(this)),
      m_view(new CPageView(this)) {
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Dark);
    m_caption->setForegroundRole(QPalette::BrightText);
    m_caption->setContentsMargins(4, 2, 4, 2);
    m_caption->setTextFormat(Qt::PlainText);
    m_horizontal->setObjectName(QStringLiteral("horizontalBar"));
    m_vertical->setObjectName(QStringLiteral("verticalBar"));
    m_navigation->setObjectName(QStringLiteral("pageNavigation"));
    m_view->SetScrollBars(m_horizontal, m_vertical);
    setFocusProxy(m_view);
}

CPageViewFrame::~CPageViewFrame() = default;

void CPageViewFrame::SetTitle(const VObj::CUnicodeString& text) {
    m_caption->setText(Trellis::ToQString(text));
}

QString CPageViewFrame::GetTitle() const {
    return m_caption->text();
}

void CPageViewFrame::BuildNavigationBar(Trellis::CCommandActions& actions) {
    // deleteLater keeps the old buttons alive until control is back in the event loop, so a
    // rebuild set off by a button's own click does not destroy it under its handler.
    for (QToolButton* button : m_buttons)
        button->deleteLater();
    m_buttons.clear();
    for (int command : Resources::LoadToolbar("IDR_PL_TB_PAGE_NAVIGATION")) {
        // An entry of 0 gets neither a button nor a gap, so the buttons' number alone gives the
        // bar's height in LayOut.
        if (command == 0)
            continue;
        auto* button = new QToolButton(m_navigation);
        button->setDefaultAction(actions.GetAction(command));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Qt keeps a child hidden when it is added to a parent that is already visible, hence the
        // explicit call.
        button->show();
        m_buttons.push_back(button);
    }
    LayOut();
}

void CPageViewFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CPageViewFrame::LayOut() {
    int captionHeight = m_caption->sizeHint().height();
    m_caption->setGeometry(0, 0, width(), captionHeight);
    int a = m_horizontal->sizeHint().height();
    int b = m_vertical->sizeHint().width();
    // The buttons stack below each other, each a bar's width by a bar's
    // height, without padding.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // With a = 16 and b = 18 the third button (i = 2) starts at y = 32, is 18 wide and 16
        // high, and has a 16 by 14 icon.
        m_buttons[i]->setGeometry(0, static_cast<int>(i) * a, b, a);
        m_buttons[i]->setIconSize(QSize(std::max(1, b - 2), std::max(1, a - 2)));
    }
    // The maximum keeps the rectangle from turning upside down in a frame lower than its caption:
    // at height 10 and caption height 20 it runs from 20 to 20 and is empty.
    CPageViewFrameLayout layout = LayOutPageViewFrame(
        VObj::CRect(0, captionHeight, width(), std::max(captionHeight, height())), a, b,
        {b, static_cast<int>(m_buttons.size()) * a});
    bool zoom = m_view->GetScale() == tsZoom;
    // The view keeps painting at Zoom, where a new size may switch the scale.
    if (!zoom)
        m_view->setUpdatesEnabled(false);
    m_horizontal->setGeometry(Trellis::ToQRect(layout.HorizontalBar));
    m_vertical->setGeometry(Trellis::ToQRect(layout.VerticalBar));
    m_navigation->setGeometry(Trellis::ToQRect(layout.Toolbar));
    m_view->setGeometry(Trellis::ToQRect(layout.View));
    if (!zoom)
        m_view->setUpdatesEnabled(true);
}
