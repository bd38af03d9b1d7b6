// System commands of the skinned frame: every command value reaches OnSysCommand, the known ones
// change the window's state as the platform's default processing does, and a window's own entries
// of the system menu come back to its OnSysCommand with their values.
#include "FrameProbe.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The last three bits are what the tests with smaller styles leave out: without 0x00020000 and
// 0x00010000 minimising and maximising are refused, without 0x00040000 sizing is.
constexpr quint32 kAllBoxes = 0x80000000 | 0x00C00000 | 0x00080000 | 0x00040000 | 0x00020000 | 0x00010000;

enum class Start { Normal, Maximised, Minimised };
enum class State { Normal, Maximised, Minimised, Closed };

struct CommandCase {
    const char *name;
    Start start;
    quint32 command;
    State expected;
};
void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }

// The order of the checks matters. A hidden window can keep its maximised flag, as in
// CloseLowBits, so visibility comes first. Qt can also hold the minimised and maximised flags
// together, and such a window counts as minimised here.
State stateOf(const CColorDialogEx &dialog)
{
    if (!dialog.isVisible())
        return State::Closed;
    if (dialog.isMinimized())
        return State::Minimised;
    return dialog.isMaximized() ? State::Maximised : State::Normal;
}

// Shows the window in its normal state first and changes the state afterwards, so a later restore
// has a normal state to go back to. Start::Normal needs no further call.
void bringTo(CColorDialogEx &dialog, Start start)
{
    dialog.move(100, 50);
    dialog.show();
    if (start == Start::Maximised)
        dialog.showMaximized();
    else if (start == Start::Minimised)
        dialog.showMinimized();
}

class SysCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SysCommands, GiveTheStateTheCommandNames)
{
    const CommandCase &c = GetParam();
    ColorProbe dialog(kAllBoxes);
    bringTo(dialog, c.start);
    // A marker that no command sets: a result still at -5 afterwards shows that the command did
    // not end the dialog, while closing must replace it with 2.
    dialog.setResult(-5);
    const QRect before = dialog.geometry();
    dialog.OnSysCommand(c.command);
    EXPECT_EQ(stateOf(dialog), c.expected);
    EXPECT_EQ(dialog.result(), c.expected == State::Closed ? 2 : -5) << "closing ends with IDCANCEL";
    // Only a window that was normal before and after can be held to its old geometry. The other
    // cases change the state or start from a different one.
    if (c.start == Start::Normal && c.expected == State::Normal) {
        EXPECT_EQ(dialog.geometry(), before);
    }
}

// The LowBits rows and MaximiseFromCaption check that the low four bits do not count: 0xF032 &
// 0xFFF0 is 0xF030, so it maximises. Unknown values must leave the state as it was, also when the
// window is maximised. The name of each row becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, SysCommands,
    ::testing::Values(CommandCase{"Minimise", Start::Normal, 0xF020, State::Minimised},
                      CommandCase{"MinimiseLowBits", Start::Normal, 0xF02F, State::Minimised},
                      CommandCase{"Maximise", Start::Normal, 0xF030, State::Maximised},
                      CommandCase{"MaximiseFromCaption", Start::Normal, 0xF032, State::Maximised},
                      CommandCase{"RestoreMaximised", Start::Maximised, 0xF120, State::Normal},
                      CommandCase{"RestoreMaximisedLowBits", Start::Maximised, 0xF122, State::Normal},
                      CommandCase{"RestoreMinimised", Start::Minimised, 0xF120, State::Normal},
                      CommandCase{"RestoreNormalStaysNormal", Start::Normal, 0xF120, State::Normal},
                      CommandCase{"Close", Start::Normal, 0xF060, State::Closed},
                      CommandCase{"CloseLowBits", Start::Maximised, 0xF061, State::Closed},
                      CommandCase{"UnknownAboutValue", Start::Normal, 0x0010, State::Normal},
                      CommandCase{"UnknownHighValue", Start::Normal, 0xABC0, State::Normal},
                      CommandCase{"UnknownWhileMaximised", Start::Maximised, 0xF0F0, State::Maximised},
                      CommandCase{"Zero", Start::Normal, 0x0000, State::Normal}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SysCommands, MinimiseAndMaximiseNeedTheirBoxes)
{
    // This style lacks 0x00020000 and 0x00010000, so both commands must do nothing, and the second
    // one still starts from a normal window.
    ColorProbe dialog(0x80000000 | 0x00C00000 | 0x00080000 | 0x00000080);   // a modal dialog's style
    bringTo(dialog, Start::Normal);
    dialog.OnSysCommand(0xF020);
    EXPECT_EQ(stateOf(dialog), State::Normal);
    dialog.OnSysCommand(0xF030);
    EXPECT_EQ(stateOf(dialog), State::Normal);
}

// Sends the move straight to the widget and returns once it is handled. The real cursor stays
// where it is, so QCursor::pos() is the same before and after. A move event carries no button of
// its own, only the ones in `held`.
void moveMouse(QWidget *target, const QPoint &global, Qt::MouseButtons held = Qt::NoButton)
{
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(SysCommands, MoveAndSizeFollowTheMouseUntilAClick)
{
    ColorProbe dialog(kAllBoxes);
    bringTo(dialog, Start::Normal);
    const QRect start = dialog.geometry();
    dialog.OnSysCommand(0xF012);   // move, low bits set
    // The move is measured from the cursor's position when the command arrives. The cursor has not
    // moved since, so reading it here gives that same point, and a mouse at `from` + (30, 20)
    // shifts the window by exactly (30, 20).
    const QPoint from = QCursor::pos();
    moveMouse(&dialog, from + QPoint(30, 20));
    EXPECT_EQ(dialog.geometry(), start.translated(30, 20));
    sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(200, 150));
    sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(200, 150));
    // If the window were still following the mouse, this would put it 90 pixels from its start in
    // both directions instead of leaving it at (30, 20).
    moveMouse(&dialog, from + QPoint(90, 90));
    EXPECT_EQ(dialog.geometry(), start.translated(30, 20)) << "the click ended the move";

    const QRect moved = dialog.geometry();
    dialog.OnSysCommand(0xF000);   // size
    const QPoint sizeFrom = QCursor::pos();
    moveMouse(&dialog, sizeFrom + QPoint(40, 25));
    // Sizing by the command moves the right and bottom edges only: the top left corner stays, and
    // the window gets 40 wider and 25 higher.
    EXPECT_EQ(dialog.geometry(), QRect(moved.topLeft(), moved.size() + QSize(40, 25)));
    // The press that ends the sizing must be used up by it. It may not also press one of the
    // frame's buttons or close the window.
    sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(10, 100));
    EXPECT_EQ(dialog.PressedButton(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(SysCommands, SizeNeedsASizingFrame)
{
    ColorProbe dialog(0x80000000 | 0x00C00000 | 0x00080000);
    bringTo(dialog, Start::Normal);
    const QRect start = dialog.geometry();
    dialog.OnSysCommand(0xF000);
    // With 0x00040000 missing the command must not start following the mouse, so this move has to
    // leave the geometry alone.
    moveMouse(&dialog, QCursor::pos() + QPoint(40, 25));
    EXPECT_EQ(dialog.geometry(), start);
}

// ---- The system menu ----

// A main window's way: its own entry 0x10 below the platform's, everything else to the base.
class AboutWindow : public ColorProbe
{
public:
    // The separator is appended before the item, and both land below the close entry. The first
    // menu test compares the whole list in this order.
    AboutWindow() : ColorProbe(kAllBoxes)
    {
        AppendSystemMenuSeparator();
        AppendSystemMenuItem(0x10, QStringLiteral("关于 Glimmerdrop(&A)..."));
    }
    // Records the full value before masking it, so the tests see the low bits too. Its own entry
    // is handled here and not passed on; without the call to the base for the rest, the window
    // would no longer minimise, maximise, restore or close.
    void OnSysCommand(quint32 command) override
    {
        seen.append(command);
        if ((command & 0xFFF0) == 0x10)
            ++aboutShown;
        else
            ColorProbe::OnSysCommand(command);
    }
    QList<quint32> seen;
    int aboutShown = 0;
};

struct MenuSeen {
    QStringList entries;        // texts of the menu's entries in order, "-" for separators
    QStringList enabled;
    bool opened = false;
};

// Chooses the entry with this text from the popup menu that `open` shows, and records the menu.
MenuSeen chooseFromPopup(const std::function<void()> &open, const QString &text)
{
    // Works only when `open` runs the menu's own event loop before it returns: the timer fires
    // inside that loop, and the timer and the record are locals that the lambda holds by
    // reference. The timer is started before `open` for the same reason.
    MenuSeen seen;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            // Gives up after 201 empty looks 5 ms apart, about one second. `opened` then stays
            // false for the caller to check.
            if (++tries > 200)
                poll.stop();
            return;
        }
        // Stopped before the menu is touched, so that events handled while the key is delivered
        // cannot run this lambda a second time.
        poll.stop();
        seen.opened = true;
        // There is no early exit at the matching entry, because the record must hold the whole
        // menu.
        for (QAction *action : menu->actions()) {
            seen.entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->isEnabled() && !action->isSeparator())
                seen.enabled.append(action->text());
            if (action->text() == text)
                menu->setActiveAction(action);
        }
        // Return triggers the active entry. When none is active, Escape closes the menu instead,
        // so `open` can return and the test does not hang.
        QKeyEvent enter(QEvent::KeyPress, menu->activeAction() ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    poll.start(5);
    open();
    return seen;
}

void rightClickCaption(QWidget *dialog)
{
    sendMouse(dialog, QEvent::MouseButtonPress, QPoint(150, 12), Qt::RightButton);
}

TEST(SystemMenuEntries, OwnEntryComesBackWithItsValueAndTheRestGoesThroughTheBase)
{
    AboutWindow window;
    bringTo(window, Start::Normal);

    const MenuSeen about = chooseFromPopup([&] { rightClickCaption(&window); },
                                           QStringLiteral("关于 Glimmerdrop(&A)..."));
    ASSERT_TRUE(about.opened);
    EXPECT_EQ(about.entries,
              QStringList({QStringLiteral("还原(&R)"), QStringLiteral("移动(&M)"), QStringLiteral("大小(&S)"),
                           QStringLiteral("最小化(&N)"), QStringLiteral("最大化(&X)"), QStringLiteral("-"),
                           QStringLiteral("关闭(&C)\tAlt+F4"), QStringLiteral("-"),
                           QStringLiteral("关于 Glimmerdrop(&A)...")}));
    EXPECT_FALSE(about.enabled.contains(QStringLiteral("还原(&R)"))) << "a normal window has nothing to restore";
    // The choice arrives once and with exactly the value given to AppendSystemMenuItem.
    EXPECT_EQ(window.seen, QList<quint32>({0x10}));
    EXPECT_EQ(window.aboutShown, 1);
    EXPECT_EQ(stateOf(window), State::Normal);

    chooseFromPopup([&] { rightClickCaption(&window); }, QStringLiteral("最大化(&X)"));
    EXPECT_EQ(window.seen.last(), 0xF030u);
    EXPECT_EQ(stateOf(window), State::Maximised);

    // The same menu on a maximised window: restore is now enabled and maximise is not, the reverse
    // of what a normal window offers.
    const MenuSeen restore = chooseFromPopup([&] { rightClickCaption(&window); }, QStringLiteral("还原(&R)"));
    EXPECT_TRUE(restore.enabled.contains(QStringLiteral("还原(&R)")));
    EXPECT_FALSE(restore.enabled.contains(QStringLiteral("最大化(&X)")));
    EXPECT_EQ(window.seen.last(), 0xF120u);
    EXPECT_EQ(stateOf(window), State::Normal);

    chooseFromPopup([&] { rightClickCaption(&window); }, QStringLiteral("最小化(&N)"));
    EXPECT_EQ(window.seen.last(), 0xF020u);
    EXPECT_EQ(stateOf(window), State::Minimised);

    // Brings the minimised window back directly, so that the caption can be clicked again for the
    // last choice.
    window.OnSysCommand(0xF120);
    chooseFromPopup([&] { rightClickCaption(&window); }, QStringLiteral("关闭(&C)\tAlt+F4"));
    EXPECT_EQ(window.seen.last(), 0xF060u);
    EXPECT_EQ(stateOf(window), State::Closed);
    EXPECT_EQ(window.aboutShown, 1);
}

TEST(SystemMenuEntries, KeyboardOpensItAndClosesThroughTheCommand)
{
    AboutWindow window;
    bringTo(window, Start::Normal);
    const MenuSeen seen = chooseFromPopup(
        [&] {
            QKeyEvent altSpace(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
            QApplication::sendEvent(&window, &altSpace);
        },
        QStringLiteral("关于 Glimmerdrop(&A)..."));
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(window.aboutShown, 1);

    // Alt+F4 opens no menu, yet it must pass through OnSysCommand with the close value, so that a
    // window overriding it sees this way of closing too.
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(&window, &altF4);
    EXPECT_EQ(window.seen.last(), 0xF060u);
    EXPECT_EQ(stateOf(window), State::Closed);
}

TEST(SystemMenuEntries, DoubleClickOnTheCaptionIsACommand)
{
    AboutWindow window;
    bringTo(window, Start::Normal);
    sendMouse(&window, QEvent::MouseButtonDblClick, QPoint(150, 12));
    // Must be an ASSERT, since last() on an empty list is not allowed.
    ASSERT_FALSE(window.seen.isEmpty());
    // The low bits are masked because a command from the caption may carry them, as 0xF032 does in
    // the table above. The same double click maximises a normal window and restores a maximised
    // one.
    EXPECT_EQ(window.seen.last() & 0xFFF0, 0xF030u);
    EXPECT_EQ(stateOf(window), State::Maximised);
    sendMouse(&window, QEvent::MouseButtonDblClick, QPoint(150, 12));
    EXPECT_EQ(window.seen.last() & 0xFFF0, 0xF120u);
    EXPECT_EQ(stateOf(window), State::Normal);
}

} // namespace
