/*
 * Formats crawled items as UTF-8 lines in one of three formats, each with its line end. Names and
 * addresses are made to fit the format first: quoted for CSV, flattened for text, escaped by Qt
 * for JSON.
 */
#include "gleanshot/cli/ItemListing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace gleanshot::cli {

namespace {

// Quotes only when needed: a,b becomes "a,b" and 5" becomes "5""", while plain text passes
// unchanged.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Tabs and line breaks inside a name would break the one-line-per-item text.
QString textField(QString text)
{
    // Each character becomes one blank, so a CRLF leaves two.
    for (const char c : {'\t', '\n', '\r'})
        text.replace(QLatin1Char(c), QLatin1Char(' '));
    return text;
}

} // namespace

QByteArray listHeader(ListFormat format)
{
    return format == ListFormat::Csv ? QByteArray("position,name,item_address,picture_address\r\n") : QByteArray();
}

// The caller supplies the position, counted from 1.
QByteArray listLine(ListFormat format, int position, const ListingItem &item)
{
    switch (format) {
    case ListFormat::JsonLines:
        return QJsonDocument(QJsonObject{{"position", position},
                                         {"name", item.name},
                                         {"itemAddress", item.itemAddress},
                                         {"pictureAddress", item.pictureAddress}})
                   .toJson(QJsonDocument::Compact)
               + '\n';
    case ListFormat::Csv:
        return (QString::number(position) + QLatin1Char(',') + csvField(item.name) + QLatin1Char(',')
                + csvField(item.itemAddress) + QLatin1Char(',') + csvField(item.pictureAddress))
                   .toUtf8()
               + "\r\n";
    case ListFormat::Text:
        // Text leaves the switch and is built below, so the function also returns a line for a
        // value outside the enum.
        break;
    }
    return QStringList{QString::number(position), textField(item.name), textField(item.itemAddress),
                       textField(item.pictureAddress)}
               .join(QLatin1Char('\t'))
               .toUtf8()
           + '\n';
}

} // namespace gleanshot::cli
