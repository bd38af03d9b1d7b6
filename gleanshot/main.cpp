// Program entry. Until the main window exists, a skinned placeholder window is shown.
#include "veneerkit/skin/GrayDialogEx.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gleanshot"));

    CGrayDialogEx window(QStringLiteral("MAIN"));
    window.SetWindowStyle(vk::kMainWindowStyle);
    window.setWindowTitle(QStringLiteral("gleanshot"));
    window.resize(640, 420);
    auto *layout = new QVBoxLayout(window.ClientArea());
    auto *label = new QLabel(QStringLiteral("gleanshot"), window.ClientArea());
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.show();
    return app.exec();
}
