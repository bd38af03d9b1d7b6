// The basic settings dialog run by showBasicSettings: the ranges of the two numbers, the download
// path (default folder, history, length), the folder picker and what reaches the record and the
// settings file.
#include "DialogTestSupport.h"
#include "ModalScript.h"

#include "gleanshot/app/SetBasicDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QRadioButton>

namespace {

// These ids are looked up by control(), which turns each number into text and searches for a child
// widget with that object name. An id that differs from the dialog's own object names finds no
// widget. kPath is also spelled out as the literal "1025" in the path length test, so the two must
// change together.
constexpr int kThreads = 1021, kTimeout = 1048, kPath = 1025, kBrowse = 1024;
constexpr int kThumbnails = 1020, kList = 1008, kOk = 1, kCancel = 2;

// Records what the download view is asked to do, with the record's worker count at that moment.
struct ViewCalls {
    QList<int> displayModes;
    QList<int> workerCounts;
    // Runs parallel to displayModes: entry i is the thread count the record held when
    // displayModes[i] was applied. recordThreadsAtWorkerCount pairs with workerCounts in the same
    // way. Together they show whether a callback ran before or after the record was updated.
    QList<int> recordThreadsAtDisplayMode;
    QList<int> recordThreadsAtWorkerCount;

    // The order of the two lambdas matters: the display mode callback comes first, the worker
    // count callback second. Both take an int, so swapping them would still build. They hold this
    // object and the store by reference, so both must outlive the dialog run.
    gleanshot::BasicSettingsTarget target(SettingsStore &store)
    {
        return {[this, &store](int mode) {
                    displayModes.append(mode);
                    recordThreadsAtDisplayMode.append(store.settings().threadCount);
                },
                [this, &store](int count) {
                    workerCounts.append(count);
                    recordThreadsAtWorkerCount.append(store.settings().threadCount);
                }};
    }
};

// Keeps the real folder dialog out of every test; each test says what the picker answers.
class PickerStandIn
{
public:
    explicit PickerStandIn(QString answer)
        : m_previous(gleanshot::setFolderPicker([this, answer](const QString &initial, QWidget *owner) {
              initialFolders.append(initial);
              owners.append(owner);
              return answer;
          }))
    {
    }
    // The body runs before the members are destroyed, so the previous picker is back in place
    // while the two lists that the lambda writes to still exist.
    ~PickerStandIn() { gleanshot::setFolderPicker(m_previous); }

    QStringList initialFolders;
    QList<QWidget *> owners;

private:
    // Declared after the two lists because members are initialised in declaration order. Its
    // initialiser installs the lambda that appends to them, so they should already be constructed
    // by then.
    gleanshot::FolderPicker m_previous;
};

// ---- The two numbers: one table for both ranges ----

struct NumberCase {
    const char *name;
    // Control id of the number field under test. The other number keeps its default.
    int field;
    const char *entered;
    const char *message;   // nullptr: accepted
    // Byte offset in the record and the integer expected there after an accepted OK. Refused rows
    // leave both at 0, and the refusal branch does not read them. TenWorkers, for example, expects
    // 10 at offset 0x0, which putInt writes as the bytes 0A 00 00 00.
    int recordOffset;
    int stored;
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name in its
// output instead of a raw byte dump of the struct.
void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.name; }

class BasicNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BasicNumbers, OutOfRangeIsRefusedOnceWithTheRangeAndKeepsTheFocus)
{
    const NumberCase &c = GetParam();
    StoreInHome s;
    PickerStandIn picker{QString()};
    ViewCalls calls;
    // Filled from inside the script step, while the dialog is still open, and checked after run()
    // has returned.
    QString focusAfterMessage;
    QString selectedAfterMessage;
    bool openAfterMessage = false;

    ModalScript script;
    script.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
        type(dialog, c.field, QString::fromUtf8(c.entered));
        click(dialog, kOk);
    });
    // A refused value leaves the dialog open behind a message box, so the script needs two further
    // steps: acknowledge the box, then look at the dialog and cancel it. An accepted value closes
    // the dialog at the first OK, so adding these steps there would leave them with nothing to act
    // on.
    if (c.message) {
        script.acknowledgeMessage().on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
            openAfterMessage = dialog->isVisible();
            focusAfterMessage = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            selectedAfterMessage = control<QLineEdit>(dialog, c.field)->selectedText();
            click(dialog, kCancel);
        });
    }
    // The dialog's result is cast to int for the script's callable and comes back as ok: true
    // after an accepted OK, false after the Cancel that ends a refused row.
    const bool ok = script.run([&] { return int(gleanshot::showBasicSettings(s.store, calls.target(s.store))); });

    if (c.message) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("Glimmerdrop")});
        EXPECT_TRUE(openAfterMessage);
        EXPECT_EQ(focusAfterMessage, QString::number(c.field));
        // The whole entry must be selected, so that typing replaces it at once. For the
        // WorkersEmpty row both sides are empty strings, so the check says nothing about selection
        // there.
        EXPECT_EQ(selectedAfterMessage, QString::fromUtf8(c.entered));
        // A refusal must leave no trace in three places: no settings file, no call to the download
        // view, and a record in memory that still equals the defaults byte for byte.
        EXPECT_FALSE(s.fileWritten());
        EXPECT_TRUE(calls.displayModes.isEmpty());
        EXPECT_EQ(recordBytesOf(s.store), RecordBytes().bytes());
    } else {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(script.messages().isEmpty());
        // The default folder is what the dialog showed; it goes into the field and the history.
        const QByteArray folder = QFile::encodeName(s.defaultDownloadDir());
        // Comparing the whole record also catches stray writes to other fields. Relative to the
        // defaults, three places may differ: the number, the directory at 0x8 and the first
        // history slot at 0x108, which is 0x8 plus the 256-byte directory width. TimeoutTen stores
        // the default 10 again, yet the file must still be written.
        const QByteArray expected = RecordBytes()
                                        .putInt(c.recordOffset, c.stored)
                                        .putText(record_at::downloadDir, record_at::dirWidth, folder)
                                        .putText(record_at::history, record_at::dirWidth, folder)
                                        .bytes();
        EXPECT_EQ(s.fileBytes(), expected);
    }
}

// The rows sit on both sides of most limits: 0 and 1, 10 and 11 for the workers, 9 and 10, 300 and
// 301 for the timeout. " 1 " must be accepted as 1 with its blanks ignored, while "5x" and the
// empty text get the "not an integer" message instead of the range message. The last argument
// turns the name into the test's suffix, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BasicNumbers,
    ::testing::Values(
        NumberCase{"ZeroWorkers", kThreads, "0", "请输入一个介于 1 和 10 之间的整数。", 0, 0},
        NumberCase{"ElevenWorkers", kThreads, "11", "请输入一个介于 1 和 10 之间的整数。", 0, 0},
        NumberCase{"FifteenAsTheLabelSays", kThreads, "15", "请输入一个介于 1 和 10 之间的整数。", 0, 0},
        NumberCase{"TenWorkers", kThreads, "10", nullptr, record_at::threadCount, 10},
        NumberCase{"OneWorker", kThreads, " 1 ", nullptr, record_at::threadCount, 1},
        NumberCase{"WorkersNotANumber", kThreads, "5x", "请输入一个整数。", 0, 0},
        NumberCase{"WorkersEmpty", kThreads, "", "请输入一个整数。", 0, 0},
        NumberCase{"TimeoutNine", kTimeout, "9", "请输入一个介于 10 和 300 之间的整数。", 0, 0},
        NumberCase{"Timeout301", kTimeout, "301", "请输入一个介于 10 和 300 之间的整数。", 0, 0},
        NumberCase{"TimeoutTen", kTimeout, "10", nullptr, record_at::timeoutSeconds, 10},
        NumberCase{"Timeout300", kTimeout, "300", nullptr, record_at::timeoutSeconds, 300}),
    [](const auto &info) { return std::string(info.param.name); });

// Both numbers wrong: only the first field in the dialog's order is reported; once it is mended
// the next OK reports the second.
TEST(BasicSettings, OneMessagePerOkInFieldOrder)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    ViewCalls calls;
    ModalScript script;
    // The fields keep their text between rounds, which is what drives the sequence. Round one has
    // 0 and 5 and reports the workers; round two has 3 and still 5, so it reports the timeout;
    // round three has 3 and 60 and is accepted.
    script
        .on<CSetBasicDlg>([](CSetBasicDlg *dialog) {
            type(dialog, kThreads, QStringLiteral("0"));
            type(dialog, kTimeout, QStringLiteral("5"));
            click(dialog, kOk);
        })
        .acknowledgeMessage()
        .on<CSetBasicDlg>([](CSetBasicDlg *dialog) {
            type(dialog, kThreads, QStringLiteral("3"));
            click(dialog, kOk);
        })
        .acknowledgeMessage()
        .on<CSetBasicDlg>([](CSetBasicDlg *dialog) {
            type(dialog, kTimeout, QStringLiteral("60"));
            click(dialog, kOk);
        });
    EXPECT_TRUE(script.run([&] { return int(gleanshot::showBasicSettings(s.store, calls.target(s.store))); }));
    // The extra parentheses keep the comma between the two strings from splitting the macro's
    // arguments. The preprocessor does not treat braces as grouping.
    EXPECT_EQ(script.messages(), (QStringList{QStringLiteral("请输入一个介于 1 和 10 之间的整数。"),
                                              QStringLiteral("请输入一个介于 10 和 300 之间的整数。")}));
    EXPECT_EQ(s.store.settings().threadCount, 3);
    EXPECT_EQ(s.store.settings().timeoutSeconds, 60);
}

// ---- Display mode and the download view ----

TEST(BasicSettings, EveryOkAppliesTheDisplayModeThenTheWorkerCountAfterTheRecord)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    ViewCalls calls;
    // Every call opens a new dialog with its own script but shares the store and the call log.
    // Each run therefore starts from the record the previous one left, and the lists grow by one
    // entry per run.
    auto runWith = [&](int radio, const char *threads) {
        ModalScript script;
        script.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
            control<QRadioButton>(dialog, radio)->click();
            type(dialog, kThreads, QString::fromUtf8(threads));
            click(dialog, kOk);
        });
        return script.run([&] { return int(gleanshot::showBasicSettings(s.store, calls.target(s.store))); });
    };
    // ASSERT is used because the lists below are compared as wholes: a failed run would make the
    // later comparisons meaningless.
    ASSERT_TRUE(runWith(kList, "7"));
    ASSERT_TRUE(runWith(kThumbnails, "8"));
    ASSERT_TRUE(runWith(kThumbnails, "9"));   // unchanged mode: applied again

    EXPECT_EQ(calls.displayModes, (QList<int>{1, 0, 0}));
    EXPECT_EQ(calls.workerCounts, (QList<int>{7, 8, 9}));
    // With the default of 5 workers, the first run sees 5 in the mode callback and 7 in the count
    // callback, the second 7 then 8, the third 8 then 9. This pins the order: apply the display
    // mode, update the record, then apply the worker count.
    EXPECT_EQ(calls.recordThreadsAtDisplayMode, (QList<int>{5, 7, 8}));   // before the record changes
    EXPECT_EQ(calls.recordThreadsAtWorkerCount, (QList<int>{7, 8, 9}));   // after
    EXPECT_EQ(s.store.settings().displayMode, 0);
}

// Both edits are valid and differ from the defaults, so a dialog that applied values while they
// were being entered, or on closing, would show up in the callbacks, the file or the record.
TEST(BasicSettings, CancelChangesNothing)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    ViewCalls calls;
    ModalScript script;
    script.on<CSetBasicDlg>([](CSetBasicDlg *dialog) {
        type(dialog, kThreads, QStringLiteral("2"));
        control<QRadioButton>(dialog, kList)->click();
        click(dialog, kCancel);
    });
    EXPECT_FALSE(script.run([&] { return int(gleanshot::showBasicSettings(s.store, calls.target(s.store))); }));
    EXPECT_TRUE(calls.displayModes.isEmpty());
    EXPECT_TRUE(calls.workerCounts.isEmpty());
    EXPECT_FALSE(s.fileWritten());
    EXPECT_EQ(recordBytesOf(s.store), RecordBytes().bytes());
}

// Enter in a field presses the default button (OK, with its checks); Escape cancels.
TEST(BasicSettings, EnterIsOkAndEscapeIsCancel)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    // sendEvent delivers synchronously and does not take ownership, so an event on the stack is
    // fine. It goes straight to the given widget, and a key the field does not consume passes on
    // to its parent, which is how Return and Escape reach the dialog.
    auto press = [](QWidget *target, Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
    };
    ModalScript script;
    script
        .on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
            type(dialog, kThreads, QStringLiteral("12"));
            control(dialog, kThreads)->setFocus();
            press(control(dialog, kThreads), Qt::Key_Return);
        })
        .acknowledgeMessage()
        .on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
            type(dialog, kThreads, QStringLiteral("4"));
            press(control(dialog, kThreads), Qt::Key_Return);
        });
    // The empty target gives the dialog no download view callbacks. This run ends in an accepted
    // OK, so it also requires the dialog to manage without them.
    EXPECT_TRUE(script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); }));
    EXPECT_EQ(script.messages(), QStringList{QStringLiteral("请输入一个介于 1 和 10 之间的整数。")});
    EXPECT_EQ(s.store.settings().threadCount, 4);

    // The second run uses the same store, which now holds 4. The typed 6 is a valid count, so
    // finding 4 afterwards shows that Escape discarded it, not that a check refused it.
    ModalScript escape;
    escape.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
        type(dialog, kThreads, QStringLiteral("6"));
        press(control(dialog, kThreads), Qt::Key_Escape);
    });
    EXPECT_FALSE(escape.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); }));
    EXPECT_EQ(s.store.settings().threadCount, 4);
}

// ---- The download path ----

TEST(BasicSettings, ShowsTheRecordAndTheHistoryWithTheConfiguredFolderInTheField)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    // A reference into the live store: the assignments below change the record in memory without
    // writing the settings file.
    AppSettings &record = s.store.settings();
    record.threadCount = 3;
    record.displayMode = 1;
    record.timeoutSeconds = 45;
    gleanshot::settings_field::store(record.downloadDir, QStringLiteral("/srv/图片"));
    gleanshot::settings_field::store(record.downloadDirHistory[0], QStringLiteral("/srv/旧"));
    // Slot 1 is left empty on purpose. The list must skip the gap and show two entries in slot
    // order, without a blank line between them.
    gleanshot::settings_field::store(record.downloadDirHistory[2], QStringLiteral("/srv/更旧"));
    QStringList items;
    QString field, threads, timeout;
    // Both start as the opposite of the expected result, so the checks fail if the script step
    // never runs.
    bool listChecked = false, thumbnailsChecked = true;
    ModalScript script;
    script.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
        auto *combo = control<QComboBox>(dialog, kPath);
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        field = combo->currentText();
        threads = textOf(dialog, kThreads);
        timeout = textOf(dialog, kTimeout);
        listChecked = control<QRadioButton>(dialog, kList)->isChecked();
        thumbnailsChecked = control<QRadioButton>(dialog, kThumbnails)->isChecked();
        click(dialog, kCancel);
    });
    script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); });
    // The configured folder appears in the edit field but is not added to the list, since it is
    // not in the history.
    EXPECT_EQ(items, (QStringList{QStringLiteral("/srv/旧"), QStringLiteral("/srv/更旧")}));
    EXPECT_EQ(field, QStringLiteral("/srv/图片"));
    EXPECT_EQ(threads, QStringLiteral("3"));
    EXPECT_EQ(timeout, QStringLiteral("45"));
    EXPECT_TRUE(listChecked);
    EXPECT_FALSE(thumbnailsChecked);
}

TEST(BasicSettings, EmptyDirectoryShowsAndStoresTheDefaultFolder)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    // The history already has an entry while the directory itself stays empty. This separates the
    // two: the dialog must offer the default folder and not fall back on the latest history entry.
    gleanshot::settings_field::store(s.store.settings().downloadDirHistory[0], QStringLiteral("/srv/a"));
    QString shown;
    ModalScript script;
    script.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
        shown = textOf(dialog, kPath);
        click(dialog, kOk);
    });
    ASSERT_TRUE(script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); }));
    EXPECT_EQ(shown, s.defaultDownloadDir());
    // The folder must exist on disk once the dialog has been accepted, not just be named in the
    // record.
    EXPECT_TRUE(QDir(s.defaultDownloadDir()).exists());
    const QByteArray folder = QFile::encodeName(s.defaultDownloadDir());
    // The new folder takes the first history slot and pushes the old entry down by one: "/srv/a"
    // moves from 0x108 to 0x108 + 256 = 0x208.
    EXPECT_EQ(s.fileBytes(), RecordBytes()
                                 .putText(record_at::downloadDir, record_at::dirWidth, folder)
                                 .putText(record_at::history, record_at::dirWidth, folder)
                                 .putText(record_at::history + record_at::dirWidth, record_at::dirWidth, "/srv/a")
                                 .bytes());
}

TEST(BasicSettings, AFolderAlreadyInTheHistoryStaysWhereItIs)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    AppSettings &record = s.store.settings();
    gleanshot::settings_field::store(record.downloadDirHistory[0], QStringLiteral("/srv/a"));
    gleanshot::settings_field::store(record.downloadDirHistory[1], QStringLiteral("/srv/b"));
    ModalScript script;
    script.on<CSetBasicDlg>([](CSetBasicDlg *dialog) {
        type(dialog, kPath, QStringLiteral("/srv/b"));
        click(dialog, kOk);
    });
    ASSERT_TRUE(script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); }));
    // "/srv/b" becomes the directory but keeps its second slot. It is neither moved to the front
    // nor entered twice.
    EXPECT_EQ(s.fileBytes(), RecordBytes()
                                 .putText(record_at::downloadDir, record_at::dirWidth, "/srv/b")
                                 .putText(record_at::history, record_at::dirWidth, "/srv/a")
                                 .putText(record_at::history + record_at::dirWidth, record_at::dirWidth, "/srv/b")
                                 .bytes());
}

// The field holds 255 bytes of text after conversion (GB18030: two bytes per Chinese character).
struct PathCase {
    const char *name;
    QString path;
    // Selects both the script and the checks: a refused path needs the message and Cancel steps,
    // an accepted one closes the dialog at the first OK.
    bool accepted;
};
void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class BasicPathLength : public ::testing::TestWithParam<PathCase> {};

TEST_P(BasicPathLength, APathThatWouldNotFitIsRefusedWholeNeverCut)
{
    const PathCase &c = GetParam();
    StoreInHome s;
    PickerStandIn picker{QString()};
    QString focused;
    ModalScript script;
    script.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
        type(dialog, kPath, c.path);
        click(dialog, kOk);
    });
    if (!c.accepted) {
        script.acknowledgeMessage().on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
            focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            click(dialog, kCancel);
        });
    }
    const bool ok = script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); });
    EXPECT_EQ(ok, c.accepted);
    if (c.accepted) {
        // Reading back through settings_field::text tests the round trip: the path is converted to
        // the record's encoding and back, and must return whole in both the directory and the
        // first history slot.
        EXPECT_EQ(gleanshot::settings_field::text(s.store.settings().downloadDir), c.path);
        EXPECT_EQ(gleanshot::settings_field::text(s.store.settings().downloadDirHistory[0]), c.path);
        return;
    }
    EXPECT_EQ(script.messages(), QStringList{QStringLiteral("下载路径太长：转换后最多 255 个字节，请选择较短的路径。")});
    EXPECT_EQ(focused, QStringLiteral("1025"));
    EXPECT_FALSE(s.fileWritten());
    // The refused path must not have been stored in part either, so the record is compared with
    // the defaults in full.
    EXPECT_EQ(recordBytesOf(s.store), RecordBytes().bytes());
}

// The limit counts converted bytes, not characters. The rows come to 1 + 254 = 255, 1 + 255 = 256,
// 1 + 127 × 2 = 255, 1 + 128 × 2 = 257 and 128 × 2 = 256. The last row has just 128 characters, so
// a character count would let it through. Counting in UTF-8, at three bytes per character, would
// give the third row 382 bytes and wrongly refuse it.
INSTANTIATE_TEST_SUITE_P(
    Table, BasicPathLength,
    ::testing::Values(PathCase{"Ascii255", QStringLiteral("/") + QString(254, QLatin1Char('a')), true},
                      PathCase{"Ascii256", QStringLiteral("/") + QString(255, QLatin1Char('a')), false},
                      PathCase{"Chinese255Bytes", QStringLiteral("/") + QString(127, QChar(0x56FE)), true},
                      PathCase{"Chinese257Bytes", QStringLiteral("/") + QString(128, QChar(0x56FE)), false},
                      PathCase{"Chinese256Bytes", QString(128, QChar(0x56FE)), false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The folder picker ----

TEST(BasicSettingsBrowse, CancellingThePickerChangesNothing)
{
    StoreInHome s;
    PickerStandIn picker{QString()};
    gleanshot::settings_field::store(s.store.settings().downloadDir, QStringLiteral("/srv/configured"));
    QString pathAfter, threadsAfter;
    // Kept for the owner comparison after the run. The dialog may be gone by then, so the pointer
    // is compared but not dereferenced.
    CSetBasicDlg *opened = nullptr;
    ModalScript script;
    script.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
        opened = dialog;
        type(dialog, kPath, QStringLiteral("/srv/typed"));
        type(dialog, kThreads, QStringLiteral("7"));
        click(dialog, kBrowse);
        pathAfter = textOf(dialog, kPath);
        threadsAfter = textOf(dialog, kThreads);
        click(dialog, kCancel);
    });
    script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); });
    // The picker starts in the store's directory, not at the typed text, over the dialog.
    EXPECT_EQ(picker.initialFolders, QStringList{QStringLiteral("/srv/configured")});
    EXPECT_EQ(picker.owners, QList<QWidget *>{opened});
    EXPECT_EQ(pathAfter, QStringLiteral("/srv/typed"));
    EXPECT_EQ(threadsAfter, QStringLiteral("7"));
    EXPECT_FALSE(s.fileWritten());
}

TEST(BasicSettingsBrowse, AChosenFolderReplacesThePathAndShowsTheHeldValuesAgain)
{
    StoreInHome s;
    PickerStandIn picker(QStringLiteral("/srv/chosen"));
    QString pathAfter, threadsAfter, timeoutAfter;
    ModalScript script;
    script.on<CSetBasicDlg>([&](CSetBasicDlg *dialog) {
        type(dialog, kThreads, QStringLiteral("7"));
        type(dialog, kTimeout, QStringLiteral("99"));
        // Choosing a folder refreshes every field from the values the dialog holds, not from the
        // text on screen. The unsaved 7 and 99 therefore give way to 5 and 10, and the OK that
        // follows stores those defaults together with the chosen folder.
        click(dialog, kBrowse);
        pathAfter = textOf(dialog, kPath);
        threadsAfter = textOf(dialog, kThreads);
        timeoutAfter = textOf(dialog, kTimeout);
        click(dialog, kOk);
    });
    ASSERT_TRUE(script.run([&] { return int(gleanshot::showBasicSettings(s.store, {})); }));
    // The record has no directory here, so the picker must start at the default folder and not at
    // an empty path.
    EXPECT_EQ(picker.initialFolders, QStringList{s.defaultDownloadDir()});
    EXPECT_EQ(pathAfter, QStringLiteral("/srv/chosen"));
    EXPECT_EQ(threadsAfter, QStringLiteral("5"));   // the typed 7 was never read
    EXPECT_EQ(timeoutAfter, QStringLiteral("10"));
    EXPECT_EQ(s.fileBytes(), RecordBytes()
                                 .putText(record_at::downloadDir, record_at::dirWidth, "/srv/chosen")
                                 .putText(record_at::history, record_at::dirWidth, "/srv/chosen")
                                 .bytes());
}

// The platform picker itself: a folder dialog titled "选择路径", folders only, opened at the
// initial folder; what it answers comes back, and a cancel gives "".
TEST(FolderPicker, IsTheFolderDialogTitledAndStartedAtTheFolder)
{
    IsolatedHome home;
    const QString start = home.path() + QStringLiteral("/start");
    const QString inner = start + QStringLiteral("/inner");
    // The directories must really exist, because the dialog is opened in one and moved to the
    // other.
    ASSERT_TRUE(QDir().mkpath(inner));
    QString title, directory;
    bool foldersOnly = false, dirsShownOnly = false;
    // Runs the real picker once, either choosing the inner folder or rejecting. The captured
    // title, directory and flags are overwritten by each run.
    auto answerWith = [&](bool choose) {
        ModalScript script;
        script.on<QFileDialog>([&, choose](QFileDialog *dialog) {
            title = dialog->windowTitle();
            directory = dialog->directory().absolutePath();
            foldersOnly = dialog->fileMode() == QFileDialog::Directory;
            dirsShownOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
            if (choose) {
                dialog->setDirectory(inner);
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object system, which works because it is a slot. reject() is public and can
                // be called directly.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        QString answer;
        // The script's callable has to return an int, so the chosen path leaves through the
        // captured variable and the 0 is a filler.
        script.run([&] {
            answer = gleanshot::browseForFolder(start, nullptr);
            return 0;
        });
        return answer;
    };
    // A null and an empty QString compare equal, so either form of "no answer" passes. The four
    // checks that follow describe this first, cancelled run, since they come before the second
    // call.
    EXPECT_EQ(answerWith(false), QString());
    EXPECT_EQ(title, QStringLiteral("选择路径"));
    EXPECT_EQ(directory, start);
    EXPECT_TRUE(foldersOnly);
    EXPECT_TRUE(dirsShownOnly);
    EXPECT_EQ(answerWith(true), inner);
}

} // namespace
