// Program entry. Until the main window exists, a plain placeholder window is shown.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("gleanshot");
    QLabel placeholder("gleanshot");
    placeholder.setWindowTitle("gleanshot");
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.resize(480, 320);
    placeholder.show();
    return app.exec();
}
