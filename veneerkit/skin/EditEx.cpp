#include "veneerkit/skin/EditEx.h"

#include <QKeyEvent>

CEditEx::CEditEx(QWidget *parent) : QLineEdit(parent) {}

CEditEx::~CEditEx() = default;

bool CEditEx::PreTranslateMessage(QKeyEvent *event)
{
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        // selects everything and puts the caret at the end, scrolled into view
        selectAll();
    }
    return false;
}

void CEditEx::keyPressEvent(QKeyEvent *event)
{
    if (PreTranslateMessage(event))
        return;
    QLineEdit::keyPressEvent(event);
}
