/*
 * Turns the finished run into one indented JSON document. The run's facts and totals are copied as
 * given, and each item record becomes an object holding an array of its pictures. Totals are not
 * recomputed from the items, so the caller must pass totals and records taken from the same state
 * of the run.
 */
#include "gleanshot/cli/RunReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace gleanshot::cli {

namespace {

// These words are part of the report's format, so scripts reading it depend on them. The switch
// has no default, which lets the compiler warn when a new state lacks a name; the empty string is
// for values outside the enum.
QString stateName(ItemRecord::State state)
{
    switch (state) {
    case ItemRecord::State::Waiting:
        return QStringLiteral("not run");
    case ItemRecord::State::Running:
        return QStringLiteral("running");
    case ItemRecord::State::Done:
        return QStringLiteral("done");
    case ItemRecord::State::Failed:
        return QStringLiteral("failed");
    case ItemRecord::State::Interrupted:
        return QStringLiteral("stopped");
    }
    return QString();
}

QString resultName(PictureOutcome::Result result)
{
    switch (result) {
    case PictureOutcome::Result::Saved:
        return QStringLiteral("saved");
    case PictureOutcome::Result::AlreadyThere:
        return QStringLiteral("already there");
    case PictureOutcome::Result::Failed:
        return QStringLiteral("failed");
    }
    return QString();
}

// The kind indexes the table, so 0 gives "main" and 2 gives "description". A number outside the
// table is written as digits, so 7 becomes "7" rather than reading past the end.
QString kindName(qint32 kind)
{
    static const char *const names[] = {"main", "detail", "description"};
    return kind >= 0 && kind < 3 ? QString::fromLatin1(names[kind]) : QString::number(kind);
}

QJsonObject pictureJson(const PictureOutcome &picture)
{
    QJsonObject object{{"address", picture.address},
                       {"kind", kindName(picture.kind)},
                       {"result", resultName(picture.result)},
                       {"file", picture.filePath},
                       {"bytes", picture.bytes},
                       {"attempts", picture.attempts},
                       {"status", picture.statusCode}};
    // The "failure" key appears only when there is a text for it, so a reader has to treat it as
    // optional.
    const QString failure = pictureFailureText(picture);
    if (!failure.isEmpty())
        object.insert("failure", failure);
    return object;
}

QJsonObject itemJson(const ItemRecord &item)
{
    QJsonArray pictures;
    for (const PictureOutcome &picture : item.pictures)
        pictures.append(pictureJson(picture));
    QJsonObject object{{"position", item.position},
                       {"name", item.name},
                       {"itemAddress", item.itemAddress},
                       {"pictureAddress", item.pictureAddress},
                       {"state", stateName(item.state)},
                       {"pageStatus", item.pageStatus},
                       {"pictures", pictures}};
    // An item whose page was never fetched has no meaningful status, so it gets no failure text;
    // its state, such as "not run", tells the reader why.
    const QString pageFailure = item.pageFetched ? fetchFailureText(item.pageStatus, item.pageSocketError)
                                                 : QString();
    // The prefix tells a failed item page from the failures listed with the single pictures.
    if (!pageFailure.isEmpty())
        object.insert("failure", QStringLiteral("item page: ") + pageFailure);
    return object;
}

} // namespace

QByteArray runReportJson(const RunFacts &facts, const RunTotals &totals, const QList<ItemRecord> &items)
{
    // Items keep the order of the given list, and ones that never ran are included too.
    QJsonArray itemArray;
    for (const ItemRecord &item : items)
        itemArray.append(itemJson(item));
    const QJsonObject summary{{"items", totals.items},
                              {"itemsDone", totals.itemsDone},
                              {"itemsFailed", totals.itemsFailed},
                              {"itemsStopped", totals.itemsStopped},
                              {"picturesSaved", totals.picturesSaved},
                              {"picturesSkipped", totals.picturesSkipped},
                              {"picturesFailed", totals.picturesFailed},
                              {"bytes", totals.bytes}};
    const QJsonObject report{{"address", facts.address},
                             {"runFolder", facts.runFolder},
                             {"totalAlbums", facts.totalAlbums},
                             {"seconds", facts.seconds},
                             {"interrupted", facts.interrupted},
                             {"exitCode", facts.exitCode},
                             {"summary", summary},
                             {"items", itemArray}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

} // namespace gleanshot::cli
