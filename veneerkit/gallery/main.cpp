// veneerkit-gallery: shows the skinned dialog with its menu, every message box and every control.
// For scripted screenshots it can show a given state and save it:
//   --shot FILE        save the window (with an open drop-down, or the message box) and quit
//   --inactive         paint as while another application is active
//   --hover BUTTON     the mouse over the caption button close, max or min
//   --maximized        start maximised
//   --menu-open N      open the drop-down of menu-bar entry N; --menu-item K highlights its item K
//   --messagebox N     show message-box variant N (0 to 5) instead of the window
//   --colour           the colour variant instead of the grey one
#include "GalleryWindow.h"

#include "veneerkit/skin/MessageBox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

struct ShotRequest {
    QString file;
    bool inactive = false;
    QString hover;
    int menuOpen = -1;
    int menuItem = -1;
};

QPoint hoverPoint(const QWidget &window, const QString &button)
{
    const int w = window.width();
    if (button == QLatin1String("close"))
        return QPoint(w - 30, 9);
    if (button == QLatin1String("max"))
        return QPoint(w - 64, 9);
    return QPoint(w - 90, 9);
}

void sendMouseMove(QWidget *window, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(window->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
}

// The window as painted, with any open drop-down drawn over it where it stands.
QPixmap composeShot(QWidget *window)
{
    QPixmap shot = window->grab();
    QPainter dc(&shot);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible())
            dc.drawPixmap(menu->geometry().topLeft() - window->geometry().topLeft(), menu->grab());
    }
    return shot;
}

QWidget *visibleMessageBox()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if ((qobject_cast<CGrayMessageBox *>(top) || qobject_cast<CMessageBox *>(top)) && top->isVisible())
            return top;
    }
    return nullptr;
}

// Activation and hover are set just before the picture is taken, so that the real pointer and
// focus of the display do not undo them.
void prepareLastMoment(GalleryWindow &window, const ShotRequest &request)
{
    if (request.inactive)
        window.OnActivateApp(false);
    if (!request.hover.isEmpty())
        sendMouseMove(&window, hoverPoint(window, request.hover));
}

void prepareState(GalleryWindow &window, const ShotRequest &request)
{
    if (request.menuOpen >= 0 && window.OpenMenuEntry(request.menuOpen) && request.menuItem >= 0) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(top);
            if (menu && menu->isVisible() && request.menuItem < menu->actions().size())
                menu->setActiveAction(menu->actions().at(request.menuItem));
        }
    }
}

int shootMessageBox(GalleryWindow &window, int index, bool colour, const QString &file)
{
    QTimer::singleShot(400, [file] {
        if (QWidget *box = visibleMessageBox()) {
            box->grab().save(file);
            static_cast<CColorDialogEx *>(box)->EndDialog(1);
        }
    });
    return window.ShowMessage(index, colour) > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veneerkit-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the skinned dialog, message boxes and controls."));
    parser.addHelpOption();
    const QCommandLineOption shot(QStringLiteral("shot"), QStringLiteral("Save a screenshot and quit."),
                                  QStringLiteral("file"));
    const QCommandLineOption inactive(QStringLiteral("inactive"), QStringLiteral("Paint as inactive."));
    const QCommandLineOption hover(QStringLiteral("hover"), QStringLiteral("Hover a caption button."),
                                   QStringLiteral("close|max|min"));
    const QCommandLineOption maximized(QStringLiteral("maximized"), QStringLiteral("Start maximised."));
    const QCommandLineOption menuOpen(QStringLiteral("menu-open"), QStringLiteral("Open a drop-down."),
                                      QStringLiteral("entry"));
    const QCommandLineOption menuItem(QStringLiteral("menu-item"), QStringLiteral("Highlight a drop-down item."),
                                      QStringLiteral("item"));
    const QCommandLineOption messageBox(QStringLiteral("messagebox"), QStringLiteral("Show a message box."),
                                        QStringLiteral("variant"));
    const QCommandLineOption colour(QStringLiteral("colour"), QStringLiteral("Use the colour variant."));
    parser.addOptions({shot, inactive, hover, maximized, menuOpen, menuItem, messageBox, colour});
    parser.process(app);

    GalleryWindow window(parser.isSet(colour));
    if (parser.isSet(messageBox) && parser.isSet(shot))
        return shootMessageBox(window, parser.value(messageBox).toInt(), parser.isSet(colour), parser.value(shot));
    if (parser.isSet(messageBox)) {
        QTimer::singleShot(0, &window, [&] { window.ShowMessage(parser.value(messageBox).toInt(), parser.isSet(colour)); });
    }
    if (parser.isSet(maximized))
        window.showMaximized();
    if (!parser.isSet(shot))
        return window.DoModal() >= 0 ? 0 : 1;

    ShotRequest request;
    request.file = parser.value(shot);
    request.inactive = parser.isSet(inactive);
    request.hover = parser.value(hover);
    request.menuOpen = parser.isSet(menuOpen) ? parser.value(menuOpen).toInt() : -1;
    request.menuItem = parser.isSet(menuItem) ? parser.value(menuItem).toInt() : -1;
    window.move(20, 20);
    window.show();
    QTimer::singleShot(300, &window, [&] { prepareState(window, request); });
    QTimer::singleShot(700, &window, [&] {
        prepareLastMoment(window, request);
        composeShot(&window).save(request.file);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
