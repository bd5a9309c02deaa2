#pragma once

#include <Qt>

class QScrollArea;
class QWidget;

// A page's scrolling body: the page's whole area, no frame, no sideways scrolling, and see-through,
// so that the page lies on the panel's material.
QScrollArea* makePageScroll(QWidget* page, Qt::ScrollBarPolicy vertical);

// Puts `content` into the body and keeps it see-through.
void setPageContent(QScrollArea* scroll, QWidget* content);
