#pragma once

// CEditEx: a one-line edit in which Ctrl+A selects the whole text (the browser's address field).
#include "veneerkit/platform/VeneerkitExport.h"

#include <QLineEdit>

class VENEERKIT_API CEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit CEditEx(QWidget *parent = nullptr);
    ~CEditEx() override;

    // Looks at a key before it is processed; true would stop it. Ctrl+A selects everything and
    // lets the key go on as usual.
    virtual bool PreTranslateMessage(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
