#include "panel/PageScroll_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea* makePageScroll(QWidget* page, Qt::ScrollBarPolicy vertical)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(vertical);
    // The keyboard goes to the page's controls, and the page scrolls to the focused one; a focus
    // on the area itself would show nowhere.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    return scroll;
}

void setPageContent(QScrollArea* scroll, QWidget* content)
{
    scroll->setWidget(content);
    // setWidget turns the background on, which would paint over the material.
    content->setAutoFillBackground(false);
}

void settlePageContent(QScrollArea* scroll)
{
    QWidget* content = scroll->widget();
    if (!content)
        return;
    // Innermost first, so that each layout sizes its part from its children's new hints.
    const QList<QWidget*> inner = content->findChildren<QWidget*>();
    for (auto it = inner.crbegin(); it != inner.crend(); ++it) {
        if (QLayout* layout = (*it)->layout())
            layout->activate();
    }
    if (QLayout* layout = content->layout())
        layout->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
}
