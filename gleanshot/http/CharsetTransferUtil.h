#pragma once
// Page bytes to Unicode text by the charset name an answer declares ("gb2312", "utf-8", ...).
// "GBK" and the names of a fixed table give their code page; every other name reads as UTF-8.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CharsetTransferUtil
{
public:
    virtual ~CharsetTransferUtil();

    // The code page of a charset name, compared ignoring case. An empty name gives 936 on a
    // system whose default language is Chinese (PRC) and 65001 on any other.
    static quint32 getCodePage(const QString &charset);

    // The bytes converted with the code page of the name, up to the first zero character; ""
    // when the converter refuses that code page.
    static QString toWide(const QByteArray &bytes, const QString &charset);
};
