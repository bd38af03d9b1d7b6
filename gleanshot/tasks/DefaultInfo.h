#pragma once
// The status record every task and pool worker hands out: a plain holder of values.
#include "gleanshot/tasks/IInfo.h"

class DefaultInfo : public IInfo
{
public:
    // The number is kept as its decimal text; the record starts unmarked.
    DefaultInfo(const QByteArray &name, qint32 number, qint32 value, bool flag, qint32 threadId,
                bool threadPaused);

    const QByteArray &getName() const override;
    qint32 getThreadId() const override;
    void setThreadId(qint32 threadId) override;
    QByteArray getNumberText() const override;
    // The leading decimal digits of the number text, after optional blanks and a sign; 0 when
    // there are none.
    qint32 getNumber() const override;
    qint32 getValue() const override;
    bool getFlag() const override;
    bool isThreadPaused() const override;
    void setThreadPaused(bool paused) override;
    bool isThreadMarked() const override;
    void setThreadMarked(bool marked) override;
    void setName(const QByteArray &name) override;
    void setNumberText(const QByteArray &numberText) override;

private:
    QByteArray m_name;
    qint32 m_threadId;
    QByteArray m_numberText;
    qint32 m_value;
    bool m_flag;
    bool m_threadPaused;
    bool m_threadMarked = false;
};
