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
        : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
          m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    }
    ~IsolatedHome()
    {
        qputenv("HOME", m_oldHome);
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    IsolatedHome(const IsolatedHome &) = delete;
    IsolatedHome &operator=(const IsolatedHome &) = delete;

    QString path() const { return m_home.path(); }
    QString configHome() const { return m_home.path() + QStringLiteral("/.config"); }
    QString documents() const { return m_home.path() + QStringLiteral("/Documents"); }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    bool m_hadConfig;
};
