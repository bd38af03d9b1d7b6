#pragma once
// Shared pieces of the dialog tests: a settings store in an isolated home, the bytes that
// "init.cfg" must hold, and short ways to reach a dialog's controls by id.
#include "support/IsolatedHome.h"

#include "gleanshot/core/SettingsStore.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>

// The program's settings store, as the dialogs see it, with HOME pointing at a fresh folder.
struct StoreInHome {
    IsolatedHome home;
    SettingsStore store;

    // The settings folder is the configuration folder and the program's base name.
    QString settingsFile() const { return home.configHome() + QStringLiteral("/test_dialogs/init.cfg"); }
    QString defaultDownloadDir() const { return home.documents() + QStringLiteral("/test_dialogs"); }
    bool fileWritten() const { return QFile::exists(settingsFile()); }
    QByteArray fileBytes() const
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The 4440 bytes of a record, starting from the defaults, patched field by field.
class RecordBytes
{
public:
    RecordBytes() : m_bytes(4440, '\0')
    {
        putInt(0x0, 5);
        putText(0xFCC, 64, "?2");
        putText(0x1050, 64, "?3");
        putInt(0x1154, 10);
    }
    RecordBytes &putInt(int offset, qint32 value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = char((quint32(value) >> (8 * i)) & 0xFF);
        return *this;
    }
    // The text and zeros up to the field's end.
    RecordBytes &putText(int offset, int width, const QByteArray &text)
    {
        m_bytes.replace(offset, width, text + QByteArray(width - text.size(), '\0'));
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Field offsets and widths of the record.
namespace record_at {
constexpr int threadCount = 0x0, displayMode = 0x4, downloadDir = 0x8, history = 0x108;
constexpr int fileNamePrefix = 0xFCC, fileNameSuffix = 0x100C, fileNameBase = 0x104C;
constexpr int albumNamePrefix = 0x1050, albumNameSuffix = 0x1090, albumNameBase = 0x10D0;
constexpr int replaceFrom = 0x10D4, replaceTo = 0x1114, timeoutSeconds = 0x1154;
constexpr int dirWidth = 256, namingWidth = 64;
} // namespace record_at

// The bytes of the record as it lies in memory, to compare with a file.
inline QByteArray recordBytesOf(const SettingsStore &store)
{
    return QByteArray(reinterpret_cast<const char *>(&store.settings()), 4440);
}

template <class T = QWidget> T *control(QWidget *dialog, int id)
{
    T *found = dialog->findChild<T *>(QString::number(id));
    EXPECT_NE(found, nullptr) << "no control " << id;
    return found;
}

inline void type(QWidget *dialog, int id, const QString &text)
{
    if (auto *combo = dialog->findChild<QComboBox *>(QString::number(id)))
        combo->setEditText(text);
    else
        control<QLineEdit>(dialog, id)->setText(text);
}

inline QString textOf(QWidget *dialog, int id)
{
    if (auto *combo = dialog->findChild<QComboBox *>(QString::number(id)))
        return combo->currentText();
    return control<QLineEdit>(dialog, id)->text();
}

inline void click(QWidget *dialog, int id)
{
    control<QAbstractButton>(dialog, id)->click();
}
