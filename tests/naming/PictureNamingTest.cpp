// The text side of picture naming: the helpers, and the album and picture paths built from the
// naming settings.
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/harvest/PictureNaming.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks the naming functions as pure text; no file or folder is created. The helpers come first:
// replacing reserved characters, expanding ? codes, splitting an address, and mapping a content
// type to an extension. Then come albumFolderPath and pictureFilePath, whose results show the same
// rules combined, and finally a loop that feeds both of them with awkward text. Many rules are
// tables of named cases run by one parameterised test, so a new case is usually one more table
// row.
std::string nameOf(const char *name) { return std::string(name); }

// Cleaning resolves each .. in the text without looking at the disk. The added slash keeps
// /dl/run2 from passing as below /dl/run, and the folder itself does not count as below itself.
bool staysBelow(const QString &folder, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

} // namespace

// ---- sanitizeName ----

struct SanitizeCase
{
    // Becomes part of the test name, for which googletest accepts only letters, digits and
    // underscores, and it must be unique within its table.
    const char *name;
    const char *input;
    const char *expected;
    // Googletest finds this through the argument type. Without it a failing case would be printed
    // as raw bytes, here pointer values that tell the reader nothing.
    friend void PrintTo(const SanitizeCase &c, std::ostream *os) { *os << c.name; }
};

class SanitizeName : public testing::TestWithParam<SanitizeCase>
{
};

TEST_P(SanitizeName, ReplacesOnlyThePathAndReservedCharacters)
{
    EXPECT_EQ(sanitizeName(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SanitizeName,
    testing::Values(SanitizeCase{"AllNine", "a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
                    SanitizeCase{"OthersStay", "Dress 2024 v1.5 (red) & 连衣裙", "Dress 2024 v1.5 (red) & 连衣裙"},
                    SanitizeCase{"Repeated", "//??||", "------"},
                    SanitizeCase{"Empty", "", ""},
                    SanitizeCase{"DotsStay", "..", ".."},
                    SanitizeCase{"BlanksStay", "  a  ", "  a  "}),
    [](const auto &info) { return nameOf(info.param.name); });

// ---- expandEscapes ----

struct EscapeCase
{
    const char *name;
    const char *textTemplate;
    // The fields do not follow the code numbers: pictureNumber is ?2, albumName ?1, totalAlbums
    // ?7, selectedAlbums ?6, and listPosition is ?3 as it stands and ?9 padded to at least four
    // digits.
    int pictureNumber;
    const char *albumName;
    int totalAlbums;
    int selectedAlbums;
    int listPosition;
    const char *expected;
    friend void PrintTo(const EscapeCase &c, std::ostream *os) { *os << c.name; }
};

class ExpandEscapes : public testing::TestWithParam<EscapeCase>
{
};

TEST_P(ExpandEscapes, ReplacesTheCodesInTheirOrder)
{
    const EscapeCase &c = GetParam();
    EXPECT_EQ(expandEscapes(QString::fromUtf8(c.textTemplate), c.pictureNumber,
                            QString::fromUtf8(c.albumName), c.totalAlbums, c.selectedAlbums,
                            c.listPosition),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, ExpandEscapes,
    testing::Values(
        EscapeCase{"PaddedPositionAndAlbum", "?9_?1", 0, "衬衫", 0, 0, 12, "0012_衬衫"},
        EscapeCase{"WidePositionIsNotCut", "?9", 0, "", 0, 0, 12345, "12345"},
        EscapeCase{"EveryCode", "?1|?2|?3|?6|?7|?9", 5, "A", 10, 4, 3, "A|5|3|4|10|0003"},
        EscapeCase{"EveryOccurrence", "?2?2-?3?3", 1, "", 0, 0, 2, "11-22"},
        EscapeCase{"OtherCodesStay", "?0?4?5?8?x?", 1, "a", 2, 3, 4, "?0?4?5?8?x?"},
        // ?1 goes first, so codes inside the album name are expanded as well
        EscapeCase{"CodesInsideTheAlbumName", "?1", 7, "a?2b?9", 0, 0, 1, "a7b0001"},
        // ?3 makes "?7" out of "??3", which the later ?7 then expands
        EscapeCase{"EarlierCodeFeedsALaterOne", "??3", 0, "", 9, 0, 7, "9"},
        // ... but a later code cannot feed an earlier one
        EscapeCase{"LaterCodeDoesNotFeedAnEarlierOne", "??7", 0, "", 2, 0, 0, "?2"},
        EscapeCase{"NoCodes", "plain", 1, "x", 1, 1, 1, "plain"}),
    [](const auto &info) { return nameOf(info.param.name); });

// ---- splitPictureFileName ----

struct SplitCase
{
    const char *name;
    const char *address;
    const char *stem;
    // Given without its dot. pictureFilePath adds the dot even when this is empty, which is where
    // names such as abc. with a bare dot come from.
    const char *extension;
    friend void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }
};

class SplitPictureFileName : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitPictureFileName, GivesStemAndExtension)
{
    const PictureFileName file = splitPictureFileName(QString::fromUtf8(GetParam().address));
    EXPECT_EQ(file.stem, QString::fromUtf8(GetParam().stem));
    EXPECT_EQ(file.extension, QString::fromUtf8(GetParam().extension));
}

// The last slash and the last dot count only when something stands before them: .hidden has no
// extension, and in /abc.png the slash at index 0 stays in the stem. A query is not cut off, so
// abc.jpg?w=400 has the extension jpg?w=400.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SplitPictureFileName,
    testing::Values(SplitCase{"Plain", "http://img.example/img/abc.jpg", "abc", "jpg"},
                    SplitCase{"HiddenName", "http://img.example/img/.hidden", ".hidden", ""},
                    SplitCase{"NoDot", "http://img.example/img/abc", "abc", ""},
                    SplitCase{"DotInAFolderOnly", "http://img.example/v1.2/abc", "abc", ""},
                    SplitCase{"SeveralDots", "http://img.example/a.b.c.png", "a.b.c", "png"},
                    SplitCase{"QueryStaysInTheExtension", "http://img.example/abc.jpg?w=400", "abc", "jpg?w=400"},
                    SplitCase{"TrailingSlash", "http://img.example/img/", "", ""},
                    SplitCase{"NoSlash", "abc.png", "abc", "png"},
                    SplitCase{"SlashOnlyAtTheStart", "/abc.png", "/abc", "png"}),
    [](const auto &info) { return nameOf(info.param.name); });

// ---- extensionForContentType ----

struct TypeCase
{
    const char *name;
    const char *headerValue;
    const char *extension;
    friend void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.name; }
};

class ExtensionForContentType : public testing::TestWithParam<TypeCase>
{
};

TEST_P(ExtensionForContentType, KnowsTheFivePictureTypes)
{
    EXPECT_EQ(extensionForContentType(QString::fromUtf8(GetParam().headerValue)),
              QString::fromUtf8(GetParam().extension));
}

// Blanks around the value are trimmed, and the rest must match exactly, including case. A
// parameter therefore makes a known type unknown, and unknown types give an empty text, not a
// default extension.
INSTANTIATE_TEST_SUITE_P(
    Values, ExtensionForContentType,
    testing::Values(TypeCase{"Pjpeg", "image/pjpeg", "jpg"}, TypeCase{"Jpeg", "image/jpeg", "jpg"},
                    TypeCase{"XPng", "image/x-png", "png"}, TypeCase{"Png", "image/png", "png"},
                    TypeCase{"Gif", "image/gif", "gif"},
                    TypeCase{"SurroundingBlanks", "  image/gif ", "gif"},
                    TypeCase{"WithParameter", "image/jpeg; charset=binary", ""},
                    TypeCase{"CaseMatters", "Image/JPEG", ""},
                    TypeCase{"OtherPicture", "image/webp", ""},
                    TypeCase{"Empty", "", ""}),
    [](const auto &info) { return nameOf(info.param.name); });

// ---- album folders ----

TEST(AlbumFolderPath, DefaultSettingsPutThePositionBeforeTheName)
{
    // After the name come the list position 3, the total of 10 and the selected count 5.
    EXPECT_EQ(albumFolderPath(QStringLiteral("/dl/shop.example"), QStringLiteral("连衣裙"), 3, 10, 5,
                              AppSettings{}),
              QStringLiteral("/dl/shop.example/3连衣裙"));
}

TEST(AlbumFolderPath, BodyOtherThanZeroLeavesTheNameOut)
{
    AppSettings settings;
    // Only the suffix is changed, so the default prefix still supplies the 3; ?7 turns into the
    // total, 10. With the name left out, the two affixes alone form 3_of_10.
    gleanshot::settings_field::store(settings.albumNameSuffix, QStringLiteral("_of_?7"));
    settings.albumNameBase = 1;
    EXPECT_EQ(albumFolderPath(QStringLiteral("/dl/s"), QStringLiteral("连衣裙"), 3, 10, 5, settings),
              QStringLiteral("/dl/s/3_of_10"));
    settings.albumNameBase = 0;
    EXPECT_EQ(albumFolderPath(QStringLiteral("/dl/s"), QStringLiteral("连衣裙"), 3, 10, 5, settings),
              QStringLiteral("/dl/s/3连衣裙_of_10"));
}

// The album name brought into the run folder by a ?1 cannot climb out either; a run folder
// without codes is kept as it is.
TEST(AlbumFolderPath, NameBroughtIntoTheRunFolderLosesItsDotComponents)
{
    // ?1 turns the run folder into /dl/.., whose last component becomes two dashes. The album is
    // 1.. because the position precedes the dots, and just a component that is exactly . or ..
    // gets changed.
    EXPECT_EQ(albumFolderPath(QStringLiteral("/dl/?1"), QStringLiteral(".."), 1, 1, 1, AppSettings{}),
              QStringLiteral("/dl/--/1.."));
    EXPECT_EQ(albumFolderPath(QStringLiteral("/dl/x/../y"), QStringLiteral("a"), 1, 1, 1,
                              AppSettings{}),
              QStringLiteral("/dl/x/../y/1a"));
}

TEST(AlbumFolderPath, EscapesOfTheRunFolderAreExpandedToo)
{
    AppSettings settings;
    gleanshot::settings_field::store(settings.albumNamePrefix, QStringLiteral("?9-"));
    // The selected count 4 and the total 8 fill the run folder, and position 2 becomes 0002 in the
    // album name.
    EXPECT_EQ(albumFolderPath(QStringLiteral("/dl/?6of?7"), QStringLiteral("a"), 2, 8, 4, settings),
              QStringLiteral("/dl/4of8/0002-a"));
}

struct DotAlbumCase
{
    const char *name;
    const char *prefix;
    const char *albumName;
    const char *suffix;
    const char *expected; // below the run folder
    friend void PrintTo(const DotAlbumCase &c, std::ostream *os) { *os << c.name; }
};

class AlbumFolderDots : public testing::TestWithParam<DotAlbumCase>
{
};

TEST_P(AlbumFolderDots, DotComponentsBecomeDashes)
{
    const DotAlbumCase &c = GetParam();
    AppSettings settings;
    // Both affixes are set even when empty, since the default prefix would put a position before
    // the dots and hide the case.
    gleanshot::settings_field::store(settings.albumNamePrefix, QString::fromUtf8(c.prefix));
    gleanshot::settings_field::store(settings.albumNameSuffix, QString::fromUtf8(c.suffix));
    EXPECT_EQ(albumFolderPath(QStringLiteral("/dl/run"), QString::fromUtf8(c.albumName), 1, 1, 1,
                              settings),
              QStringLiteral("/dl/run/") + QString::fromUtf8(c.expected));
}

// Dots are judged after prefix, name and suffix are joined, so an empty name with the suffix .. is
// caught as well. Slashes in an unsanitized name still separate folders: ../../etc becomes three
// levels, all below the run folder.
INSTANTIATE_TEST_SUITE_P(
    Names, AlbumFolderDots,
    testing::Values(DotAlbumCase{"Dot", "", ".", "", "-"},
                    DotAlbumCase{"DotDot", "", "..", "", "--"},
                    DotAlbumCase{"DotDotFromTheSuffix", "", "", "..", "--"},
                    DotAlbumCase{"ThreeDotsStay", "", "...", "", "..."},
                    DotAlbumCase{"DotsWithPositionStay", "?3", "..", "", "1.."},
                    // a name that was not sanitized still cannot climb out
                    DotAlbumCase{"UnsanitizedName", "", "../../etc", "", "--/--/etc"}),
    [](const auto &info) { return nameOf(info.param.name); });

// ---- picture files ----

namespace {

// The four numbers 1, 4, 10 and 6 differ, so a mix-up between them shows in the result.
// contentType is not set, so a test about the type has to fill it in.
PictureNameInputs mainPicture(const char *address = "http://img.example/i/abc.jpg")
{
    PictureNameInputs inputs;
    inputs.pictureNumber = 1;
    inputs.fileListPosition = 4;
    inputs.albumName = QStringLiteral("连衣裙");
    inputs.kindName = QStringLiteral("主图");
    inputs.address = QString::fromUtf8(address);
    inputs.shopHost = QStringLiteral("shop123.example.com");
    inputs.totalAlbums = 10;
    inputs.selectedAlbums = 6;
    return inputs;
}

// Contains no ? code, so it is expected unchanged at the front of each path.
const QString kAlbum = QStringLiteral("/dl/run/3连衣裙");

} // namespace

TEST(PictureFilePath, DefaultSettingsNumberTheKindName)
{
    PictureNameInputs inputs = mainPicture();
    // The leading 1 is the picture number; the list position, 4, is not part of the default name.
    EXPECT_EQ(pictureFilePath(kAlbum, inputs, AppSettings{}), kAlbum + QStringLiteral("/1主图.jpg"));
    inputs.pictureNumber = 2;
    inputs.kindName = QStringLiteral("细节描述图");
    EXPECT_EQ(pictureFilePath(kAlbum, inputs, AppSettings{}),
              kAlbum + QStringLiteral("/2细节描述图.jpg"));
}

struct BaseCase
{
    const char *name;
    // Selects the middle part of the name: 0 the kind name, 1 the picture number, 2 the shop host,
    // 3 the stem of the address.
    int fileNameBase;
    const char *expected; // file name, empty for no file
    friend void PrintTo(const BaseCase &c, std::ostream *os) { *os << c.name; }
};

class PictureFileNameBase : public testing::TestWithParam<BaseCase>
{
};

TEST_P(PictureFileNameBase, ChoosesTheBody)
{
    AppSettings settings;
    gleanshot::settings_field::store(settings.fileNamePrefix, QStringLiteral("?9_"));
    gleanshot::settings_field::store(settings.fileNameSuffix, QStringLiteral("_?2"));
    settings.fileNameBase = GetParam().fileNameBase;
    PictureNameInputs inputs = mainPicture("http://img.example/i/abc.png");
    // Differs from the list position 4, so the affixes can be told apart. For base 3 the parts are
    // 0004_, abc, _7 and .png.
    inputs.pictureNumber = 7;

    // An unknown base must give an entirely empty path, not the album folder with a slash and no
    // name, so the two expectations are kept apart.
    const QString expected = QString::fromUtf8(GetParam().expected);
    EXPECT_EQ(pictureFilePath(kAlbum, inputs, settings),
              expected.isEmpty() ? QString() : kAlbum + QLatin1Char('/') + expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PictureFileNameBase,
    testing::Values(BaseCase{"KindName", 0, "0004_主图_7.png"},
                    BaseCase{"Number", 1, "0004_7_7.png"},
                    BaseCase{"ShopHost", 2, "0004_shop123.example.com_7.png"},
                    BaseCase{"OwnFileName", 3, "0004_abc_7.png"},
                    BaseCase{"UnknownBody", 4, ""},
                    BaseCase{"NegativeBody", -1, ""}),
    [](const auto &info) { return nameOf(info.param.name); });

struct ReplaceCase
{
    const char *name;
    const char *replaceFrom;
    const char *replaceTo;
    const char *address;
    const char *expected;
    friend void PrintTo(const ReplaceCase &c, std::ostream *os) { *os << c.name; }
};

class PictureFileNameReplacement : public testing::TestWithParam<ReplaceCase>
{
};

TEST_P(PictureFileNameReplacement, ReplacesInTheStemOnly)
{
    const ReplaceCase &c = GetParam();
    AppSettings settings;
    // With the prefix emptied, the expected texts show the replaced stem and the extension alone.
    gleanshot::settings_field::store(settings.fileNamePrefix, QString());
    gleanshot::settings_field::store(settings.replaceFrom, QString::fromUtf8(c.replaceFrom));
    gleanshot::settings_field::store(settings.replaceTo, QString::fromUtf8(c.replaceTo));
    settings.fileNameBase = 3;

    EXPECT_EQ(pictureFilePath(kAlbum, mainPicture(c.address), settings),
              kAlbum + QLatin1Char('/') + QString::fromUtf8(c.expected));
}

// The address is split before the replacement: jpg.jpg has the stem jpg and the extension jpg, and
// only the stem turns into png. An empty search text has to switch the rule off, because
// QString::replace would otherwise insert zz around every letter and give zzazzbzzczz.jpg.
INSTANTIATE_TEST_SUITE_P(
    Rules, PictureFileNameReplacement,
    testing::Values(
        ReplaceCase{"RemovesTheText", "_small", "", "http://i.example/x/abc_small.jpg", "abc.jpg"},
        ReplaceCase{"EveryOccurrence", "_s", "-", "http://i.example/a_s_s.jpg", "a--.jpg"},
        ReplaceCase{"CaseSensitive", "_small", "", "http://i.example/abc_SMALL.jpg", "abc_SMALL.jpg"},
        ReplaceCase{"NotInTheExtension", "jpg", "png", "http://i.example/jpg.jpg", "png.jpg"},
        ReplaceCase{"NotInTheFolders", "img", "pic", "http://i.example/img/abc.jpg", "abc.jpg"},
        ReplaceCase{"EmptyFromMeansNone", "", "zz", "http://i.example/abc.jpg", "abc.jpg"}),
    [](const auto &info) { return nameOf(info.param.name); });

struct TypeExtensionCase
{
    const char *name;
    const char *address;
    const char *contentType;
    const char *expected;
    friend void PrintTo(const TypeExtensionCase &c, std::ostream *os) { *os << c.name; }
};

class PictureFileExtension : public testing::TestWithParam<TypeExtensionCase>
{
};

TEST_P(PictureFileExtension, ComesFromTheAddressElseFromTheContentType)
{
    AppSettings settings;
    gleanshot::settings_field::store(settings.fileNamePrefix, QString());
    settings.fileNameBase = 3;
    PictureNameInputs inputs = mainPicture(GetParam().address);
    inputs.contentType = QString::fromUtf8(GetParam().contentType);
    EXPECT_EQ(pictureFilePath(kAlbum, inputs, settings),
              kAlbum + QLatin1Char('/') + QString::fromUtf8(GetParam().expected));
}

// The content type is used only when the address yields no extension, so abc.png served as
// image/jpeg keeps its png. When neither gives one, the name ends in a bare dot.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFileExtension,
    testing::Values(
        TypeExtensionCase{"FromTheType", "http://i.example/x/abc", "image/jpeg", "abc.jpg"},
        TypeExtensionCase{"TypeWithParameter", "http://i.example/x/abc", "image/jpeg; q=1", "abc."},
        TypeExtensionCase{"UnknownType", "http://i.example/x/abc", "text/html", "abc."},
        TypeExtensionCase{"AddressWins", "http://i.example/x/abc.png", "image/jpeg", "abc.png"},
        TypeExtensionCase{"QueryKept", "http://i.example/x/abc.jpg?v=2", "image/jpeg", "abc.jpg?v=2"}),
    [](const auto &info) { return nameOf(info.param.name); });

struct DotFileCase
{
    const char *name;
    const char *address;
    const char *expected; // below the album folder
    friend void PrintTo(const DotFileCase &c, std::ostream *os) { *os << c.name; }
};

class PictureFileDots : public testing::TestWithParam<DotFileCase>
{
};

TEST_P(PictureFileDots, DotComponentsBecomeDashes)
{
    AppSettings settings;
    gleanshot::settings_field::store(settings.fileNamePrefix, QString());
    settings.fileNameBase = 3;
    const QString path = pictureFilePath(kAlbum, mainPicture(GetParam().address), settings);
    EXPECT_EQ(path, kAlbum + QLatin1Char('/') + QString::fromUtf8(GetParam().expected));
    // Checks the same path by its meaning: even if the dashes were changed for something else, the
    // cleaned path would have to lie below the album.
    EXPECT_TRUE(staysBelow(kAlbum, path)) << path.toStdString();
}

// Dots are judged after stem, dot and extension are joined. The address part . has the stem . and
// no extension, which joins to .. and so becomes two dashes, while an empty part joins to a single
// dot. In /.. the leading slash belongs to the stem, hence the doubled slash in the expected path.
// The name ...jpg is no dot component and stays.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PictureFileDots,
    testing::Values(DotFileCase{"StemDot", "http://i.example/x/.", "--"},       // "." + "." + ""
                    DotFileCase{"StemDotDot", "http://i.example/x/..", "--"},   // "." + "." + ""
                    DotFileCase{"EmptyFilePart", "http://i.example/x/", "-"},   // "" + "." + ""
                    DotFileCase{"LeadingSlashOnly", "/..", "/--"},
                    DotFileCase{"OrdinaryDotsStay", "http://i.example/x/...jpg", "...jpg"}),
    [](const auto &info) { return nameOf(info.param.name); });

// Whatever the page gives as album name or picture address, the path stays inside its folder.
TEST(PictureNamingSafety, HostileTextNeverLeavesTheFolder)
{
    const QString run = QStringLiteral("/dl/run");
    // Besides climbing paths, the list holds backslashes, escape codes mixed with .., a very long
    // name, an unpaired surrogate and a line break between dots.
    const QStringList hostile = {
        QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../../etc/passwd"),
        QStringLiteral("/.."), QStringLiteral("a/../../b"), QStringLiteral("\\..\\..\\x"),
        QStringLiteral("?1?2/../?9"), QString(10000, QLatin1Char('x')),
        QString(QChar(0xD800)) + QStringLiteral("/..") + QChar(0xFFFD), QStringLiteral("..\n..")};
    for (int base = 0; base <= 3; ++base) {
        AppSettings settings;
        // A prefix would turn .. into something like 1.. and make it harmless, so both are emptied
        // to let the text stand alone.
        gleanshot::settings_field::store(settings.fileNamePrefix, QString());
        gleanshot::settings_field::store(settings.albumNamePrefix, QString());
        settings.fileNameBase = base;
        for (const QString &text : hostile) {
            // The raw text is tried as well, because the path functions must hold even when the
            // caller has not sanitized the name.
            for (const QString &albumName : {text, sanitizeName(text)}) {
                const QString album = albumFolderPath(run, albumName, 1, 1, 1, settings);
                EXPECT_TRUE(staysBelow(run, album)) << album.toStdString();
                PictureNameInputs inputs = mainPicture();
                inputs.albumName = albumName;
                // The same text also serves as address and host, so base 3 and base 2 build the
                // file name directly from it.
                inputs.address = text;
                inputs.shopHost = text;
                const QString file = pictureFilePath(album, inputs, settings);
                // A raw name can leave codes in the album path: expanding ?1 in ?1?2/../?9 brings
                // in a new ?1. For raw names only the run folder is therefore required as the
                // boundary.
                EXPECT_TRUE(staysBelow(run, file)) << file.toStdString();
                // A sanitized name has no escape codes left, so the file lies in its album.
                if (albumName == sanitizeName(text)) {
                    // Text that sanitizing leaves alone, such as .., gets here in both rounds.
                    EXPECT_TRUE(staysBelow(album, file)) << file.toStdString();
                }
            }
        }
    }
}
