/*
 * Turns page source into item records and follow-up addresses by searching for fixed markers,
 * without building a document tree. A listing page is cut into entries, and an entry joins the
 * list only once its item address, picture address and name have all been read; a refused entry is
 * dropped and the scan goes on behind it. The next-page link is cut out raw in one step and
 * resolved in another: what findNextPageLink returns may be relative and still hold "&amp;" until
 * nextPageAddress has worked on it. No state is kept between calls.
 */
#include "gleanshot/harvest/ListingPages.h"

#include <algorithm>

namespace {

const QString kEntryStart = QStringLiteral("<dt class=\"photo\">");
const QString kEntryEnd = QStringLiteral("</dt>");
const QString kHref = QStringLiteral(" href=\"");
const QString kLazyLoad = QStringLiteral(" data-ks-lazyload=\"");
const QString kSource = QStringLiteral("src=\"");
const QString kAlt = QStringLiteral(" alt=\"");
const QString kNextPageEnd = QStringLiteral(">下一页</a>");
const QString kAnchorStart = QStringLiteral("<a ");
const QString kTitleStart = QStringLiteral("<title>");
const QString kTitleEnd = QStringLiteral("</title>");
const QString kMainBlock = QStringLiteral("id=\"J_ImgBooth\"");
const QChar kQuote = QLatin1Char('"');

// The characters before ">下一页</a>" in which its anchor's " href=\"" is looked for.
constexpr qsizetype kNextLinkWindow = 256;

// The attribute value that starts `markerLength` characters after `at`, up to the next double
// quote; `end` receives the quote's position. Nothing without a closing quote.
std::optional<QString> valueAfter(const QString &text, qsizetype at, qsizetype markerLength,
                                  qsizetype *end = nullptr)
{
    const qsizetype start = at + markerLength;
    const qsizetype quote = text.indexOf(kQuote, start);
    // On failure `end` keeps its old value, so a caller has to test the result before using the
    // position.
    if (quote < 0)
        return std::nullopt;
    if (end)
        *end = quote;
    return text.mid(start, quote - start);
}

} // namespace

QList<ListingItem> parseListingPage(const QString &page)
{
    QList<ListingItem> items;
    for (qsizetype begin = page.indexOf(kEntryStart); begin > 0;) {
        const qsizetype end = page.indexOf(kEntryEnd, begin);
        // A missing "</dt>" gives -1 here and ends the whole scan, since no later entry could be
        // closed either.
        if (end <= begin)
            break;
        const qsizetype contentStart = begin + kEntryStart.size();
        if (auto item = parseListingEntry(page.mid(contentStart, end - contentStart)))
            items.append(*item);
        // Going on from `end` guarantees progress, and an entry marker nested inside this entry
        // does not start one of its own.
        begin = page.indexOf(kEntryStart, end);
    }
    return items;
}

std::optional<ListingItem> parseListingEntry(const QString &entry)
{
    ListingItem item;
    const qsizetype href = entry.indexOf(kHref);
    if (href < 0)
        return std::nullopt;
    qsizetype hrefQuote = 0;
    const auto itemAddress = valueAfter(entry, href, kHref.size(), &hrefQuote);
    if (!itemAddress)
        return std::nullopt;
    item.itemAddress = *itemAddress;

    qsizetype nameFrom = 0;
    std::optional<QString> picture;
    // The lazy-load marker alone decides the branch: when its value is unclosed, `picture` stays
    // empty and the entry is refused, even if a "src=\"" is present.
    if (const qsizetype lazy = entry.indexOf(kLazyLoad); lazy >= 0) {
        picture = valueAfter(entry, lazy, kLazyLoad.size());
        nameFrom = hrefQuote + 1;
    } else if (const qsizetype source = entry.indexOf(kSource); source >= 0) {
        picture = valueAfter(entry, source, kSource.size());
    }
    if (!picture)
        return std::nullopt;
    item.pictureAddress = *picture;

    const qsizetype alt = entry.indexOf(kAlt, nameFrom);
    const auto name = alt < 0 ? std::nullopt : valueAfter(entry, alt, kAlt.size());
    // An empty alt value still counts as a name; only a missing or unclosed one refuses the entry.
    if (!name)
        return std::nullopt;
    item.name = *name;
    return item;
}

std::optional<QString> findNextPageLink(const QString &page)
{
    const qsizetype marker = page.indexOf(kNextPageEnd);
    if (marker < 0)
        return std::nullopt;
    // Clamped for markers near the page start: a marker at 100 gives the window 0 to 100, one at
    // 1000 gives 744 to 1000.
    const qsizetype windowStart = std::max<qsizetype>(marker - kNextLinkWindow, 0);
    const QString window = page.mid(windowStart, marker - windowStart);

    const qsizetype href = lastIndexOf(window, kHref);
    const qsizetype anchor = lastIndexOf(window, kAnchorStart);
    // When the anchor's "<a " lies before the window, `anchor` is -1 and the href is accepted.
    // With href at 40 and anchor at 90 the result is nothing.
    if (href < 0 || anchor > href)
        return std::nullopt;
    return valueAfter(window, href, kHref.size());
}

std::optional<ListingItem> parseSingleItemPage(const QString &itemAddress, const QString &page)
{
    QString name = QStringLiteral("name");
    qsizetype blockFrom = 0;
    if (const qsizetype title = page.indexOf(kTitleStart); title > 0) {
        const qsizetype nameStart = title + kTitleStart.size();
        const qsizetype titleEnd = page.indexOf(kTitleEnd, nameStart);
        // An empty title passes and gives an empty name; "name" remains only when the title is
        // missing or unclosed. After a closed title, a picture block marker standing before it is
        // ignored.
        if (titleEnd >= nameStart) {
            name = page.mid(nameStart, titleEnd - nameStart);
            blockFrom = nameStart;
        }
    }

    const qsizetype block = page.indexOf(kMainBlock, blockFrom);
    if (block <= 0)
        return std::nullopt;
    const qsizetype source = page.indexOf(kSource, block);
    if (source < 0)
        return std::nullopt;
    const qsizetype start = source + kSource.size();
    const qsizetype quote = page.indexOf(kQuote, start);
    // One test covers two cases: no closing quote (-1) and an empty address (quote equal to
    // start).
    if (quote <= start)
        return std::nullopt;
    return ListingItem{page.mid(start, quote - start), itemAddress, name};
}

qsizetype lastIndexOf(const QString &text, const QString &pattern)
{
    // The size test also keeps the start position below from going negative, which Qt would count
    // from the end of the text.
    if (pattern.isEmpty() || text.size() < pattern.size())
        return -1;
    // From the last place a whole match can start: searched from the end of the text, Qt 6.4
    // matches a one-character pattern U+0000 against the string's terminator and answers size().
    return text.lastIndexOf(pattern, text.size() - pattern.size());
}

namespace gleanshot::harvest {

namespace {

const QString kHttpPrefix = QStringLiteral("http://");

// Only the characters before the first colon are judged. "list.htm?t=a:b" fails on the "?" and
// stays relative, while "mailto:x" counts as having a scheme.
bool hasScheme(const QString &link)
{
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !link.at(0).isLetter())
        return false;
    return std::all_of(link.begin(), link.begin() + colon, [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-')
               || c == QLatin1Char('.');
    });
}

} // namespace

QString nextPageAddress(const QString &pageAddress, const QString &link)
{
    QString target = link.trimmed();
    target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (target.startsWith(kHttpPrefix) || hasScheme(target))
        return target;
    // Has to come before the test for a single "/", which would match too and treat the host as a
    // path.
    if (target.startsWith(QStringLiteral("//")))
        return QStringLiteral("http:") + target;

    // The page's address is "http://" host path, as the client splits it.
    const QString rest = pageAddress.mid(kHttpPrefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString origin = kHttpPrefix + (slash < 0 ? rest : rest.left(slash));
    if (target.startsWith(QLatin1Char('/')))
        return origin + target;

    QString path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    // The query goes first so that a "/" inside it is not taken for the end of the folder: the
    // path "/a/b.htm?x=/1" becomes "/a/b.htm", its last "/" is at 2, and the link "c.htm" resolves
    // to "/a/c.htm".
    if (const qsizetype query = path.indexOf(QLatin1Char('?')); query >= 0)
        path.truncate(query);
    // An empty or fragment-only link means the same page, so the address goes back whole, with its
    // query.
    if (target.isEmpty() || target.startsWith(QLatin1Char('#')))
        return pageAddress;
    if (target.startsWith(QLatin1Char('?')))
        return origin + path + target;
    return origin + path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + target;
}

} // namespace gleanshot::harvest
