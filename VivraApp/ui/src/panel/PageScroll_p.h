#pragma once

#include <Qt>

class QScrollArea;
class QWidget;

// A page's scrolling body: the page's whole area, no frame, no sideways scrolling, and see-through,
// so that the page lies on the panel's material.
QScrollArea* makePageScroll(QWidget* page, Qt::ScrollBarPolicy vertical);

// Puts `content` into the body and keeps it see-through.
void setPageContent(QScrollArea* scroll, QWidget* content);

// Lays the body out now for what it holds, and gives the scroll area its new range. Qt passes a
// grown body on to the scroll area only through posted layout requests, one level at a time, and
// not at all while the page is hidden; a page that measures a place in its body calls this first.
void settlePageContent(QScrollArea* scroll);
