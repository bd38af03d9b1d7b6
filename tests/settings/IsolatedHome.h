#pragma once
// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for the life of the object, so the
// configuration and documents folders that the program asks for lie inside it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

class IsolatedHome
{
public:
    IsolatedHome()
        : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
          hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    }
    ~IsolatedHome()
    {
        qputenv("HOME", oldHome_);
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", oldConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    IsolatedHome(const IsolatedHome &) = delete;
    IsolatedHome &operator=(const IsolatedHome &) = delete;

    QString path() const { return home_.path(); }
    QString configHome() const { return home_.path() + QStringLiteral("/.config"); }
    QString documents() const { return home_.path() + QStringLiteral("/Documents"); }

private:
    QTemporaryDir home_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
    bool hadConfig_;
};
