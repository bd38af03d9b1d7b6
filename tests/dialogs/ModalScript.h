#pragma once
// Drives modal dialogs without blocking the test: run() makes the call that opens them, and a
// 10 ms timer plays the steps one after another on whichever modal window is on top. A step acts
// once the window on top is of its type and the previous step has had its effect (its action has
// returned, or another window came up meanwhile, such as a message box opened by an OK). Actions
// are queued, so an action that opens a further modal window does not stall the timer. A watchdog
// ends every modal window when the script stops making progress, and the test fails.
#include "veneerkit/skin/ColorDialogEx.h"
#include "veneerkit/skin/MessageBox.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ModalScript
{
public:
    // Acts on the modal window on top once it is a T.
    template <class T> ModalScript &on(std::function<void(T *)> act)
    {
        m_steps.push_back({[](QWidget *top) { return qobject_cast<T *>(top) != nullptr; },
                           [act](QWidget *top) { act(qobject_cast<T *>(top)); }});
        return *this;
    }

    // A skinned message box is on top: its text is noted in messages(), then its OK is pressed.
    ModalScript &acknowledgeMessage()
    {
        return on<CGrayMessageBox>([this](CGrayMessageBox *box) {
            m_messages.append(box->findChild<QLabel *>(QStringLiteral("1000"))->text());
            m_captions.append(box->windowTitle());
            box->findChild<CNormButton *>(QString::number(vk::IDOK))->click();
        });
    }

    // Runs the call while the steps play; returns its result. Every step must have run.
    int run(const std::function<int()> &call)
    {
        auto state = std::make_shared<State>();
        QTimer poll;
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *top = QApplication::activeModalWidget();
            if (state->next < m_steps.size() && top && m_steps[state->next].matches(top)
                && (state->lastReturned || top != state->lastTarget)) {
                Step step = m_steps[state->next++];
                state->lastTarget = top;
                state->lastReturned = false;
                sinceProgress.restart();
                QPointer<QWidget> target(top);
                QTimer::singleShot(0, [step, target, state] {
                    if (target)
                        step.act(target);
                    state->lastReturned = true;
                });
            } else if (sinceProgress.elapsed() > kWatchdogMs && top) {
                m_timedOut = true;
                if (auto *dialog = qobject_cast<QDialog *>(top))
                    dialog->done(-99);
            }
        });
        poll.start(10);
        const int result = call();
        poll.stop();
        EXPECT_FALSE(m_timedOut) << "a modal window waited for a step that never came";
        EXPECT_EQ(state->next, m_steps.size()) << "steps left over";
        return result;
    }

    const QStringList &messages() const { return m_messages; }
    const QStringList &captions() const { return m_captions; }

private:
    static constexpr int kWatchdogMs = 3000;
    struct Step {
        std::function<bool(QWidget *)> matches;
        std::function<void(QWidget *)> act;
    };
    struct State {
        std::size_t next = 0;
        QWidget *lastTarget = nullptr;
        bool lastReturned = true;
    };
    std::vector<Step> m_steps;
    QStringList m_messages;
    QStringList m_captions;
    bool m_timedOut = false;
};
