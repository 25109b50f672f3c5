#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <QWidget>

#include <vector>

class CPageView;
class QLabel;
class QScrollBar;
class QToolButton;

namespace Trellis {
class CCommandActions;
}

// The right-hand pane of the main window: a caption with the shown batch's
// name, the page view, the scroll bars it uses and, below the vertical bar,
// the page-navigation toolbar, whose buttons run the main window's
// previous-page and next-page commands.
class CPageViewFrame : public QWidget {
public:
    explicit CPageViewFrame(QWidget* parent = nullptr);
    ~CPageViewFrame() override;

    CPageView& GetView() { return *m_view; }
    // The shown batch's display name; empty when none is shown.
    void SetTitle(const VObj::CUnicodeString& text);
    QString GetTitle() const;
    // Fills the navigation toolbar from its resource with the main window's
    // actions: one button a scroll bar wide and high for each command.
    void BuildNavigationBar(Trellis::CCommandActions& actions);
    QWidget& GetNavigationBar() { return *m_navigation; }
    const std::vector<QToolButton*>& GetNavigationButtons() const { return m_buttons; }
    QScrollBar& GetScrollBar(bool vertical) { return vertical ? *m_vertical : *m_horizontal; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();

    QLabel* m_caption;
    QScrollBar* m_horizontal;
    QScrollBar* m_vertical;
    QWidget* m_navigation;
    std::vector<QToolButton*> m_buttons;
    CPageView* m_view;
};
