// The optional hooks of the picture download: a file already there under any name the picture can
// get is left alone unfetched; a failed fetch writes nothing when told so; every picture's
// outcome is told. Without hooks a failed fetch is still written, as the window does.
#include "support/FixedDownloadContext.h"
#include "support/LoopbackWorkFolder.h"

#include "gleanshot/core/AppSettings.h"
#include "gleanshot/harvest/PictureDownload.h"

#include <QFile>

namespace {

class PictureHooksTest : public LoopbackWorkFolderTest
{
protected:
    PictureHooksTest() : LoopbackWorkFolderTest(QStringLiteral("album")) {}

    // Picture 3 of list position 4 (file list position 5), a detail picture.
    PictureOutcome download(const QString &path, const PictureDownloadHooks &hooks)
    {
        PictureEntry entry{m_server.url(path), QStringLiteral("相册"), outputFolder(), kDetailPicture};
        PictureOutcome told;
        PictureDownloadHooks withReport = hooks;
        withReport.pictureDone = [&told](const PictureOutcome &outcome) { told = outcome; };
        downloadPicture(3, m_context, 5, QStringLiteral("相册"), QStringLiteral("细节描述图"), entry, m_settings,
                        withReport);
        return told;
    }
    int requestsFor(const QByteArray &target) const
    {
        const auto targets = m_server.targets();
        return int(std::count(targets.begin(), targets.end(), target));
    }

    FixedDownloadContext m_context{QStringLiteral("shop.example"), 9, 4};
    AppSettings m_settings; // the defaults: "?2" + kind name
};

TEST_F(PictureHooksTest, AFileAlreadyThereUnderAnyPossibleNameIsNotFetched)
{
    // Without an extension in the address the name waits for the Content-Type: each name the
    // picture can get is asked for.
    m_server.on("/pic/abc", gstest::Answer::ok("fresh", "image/png"));
    QStringList asked;
    PictureDownloadHooks hooks;
    hooks.finalFileExists = [&](const QString &path) {
        asked << QFileInfo(path).fileName();
        return QFileInfo(path).isFile();
    };
    PictureOutcome outcome = download(QStringLiteral("/pic/abc"), hooks);
    EXPECT_EQ(asked, (QStringList{"3细节描述图.", "3细节描述图.jpg", "3细节描述图.png", "3细节描述图.gif"}));
    EXPECT_EQ(outcome.result, PictureOutcome::Result::Saved);
    EXPECT_EQ(outcome.attempts, 1);
    EXPECT_EQ(outcome.bytes, 5);
    EXPECT_EQ(outcome.filePath, outputFolder() + QStringLiteral("/3细节描述图.png"));

    QFile old(outcome.filePath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("kept!!");
    old.close();
    outcome = download(QStringLiteral("/pic/abc"), hooks);
    EXPECT_EQ(outcome.result, PictureOutcome::Result::AlreadyThere);
    EXPECT_EQ(outcome.attempts, 0);
    EXPECT_EQ(outcome.bytes, 6);
    EXPECT_EQ(requestsFor("/pic/abc"), 1);
    EXPECT_EQ(allFiles(), QStringList{"album/3细节描述图.png"});
}

TEST_F(PictureHooksTest, FailedFetchIsWrittenOnlyWithTheDefaultHooks)
{
    m_server.on("/pic/gone.jpg", gstest::Answer::status(404, {{"Content-Type", "text/html"}}, "not here"));
    PictureOutcome outcome = download(QStringLiteral("/pic/gone.jpg"), PictureDownloadHooks());
    EXPECT_EQ(outcome.result, PictureOutcome::Result::Failed);
    EXPECT_EQ(outcome.statusCode, 404);
    // The window's way: the error page is saved under the picture's name.
    EXPECT_EQ(allFiles(), QStringList{"album/3细节描述图.jpg"});
    ASSERT_TRUE(QFile::remove(outputFolder() + QStringLiteral("/3细节描述图.jpg")));

    PictureDownloadHooks strict;
    strict.writeFailedAnswers = false;
    strict.retries = 3; // a 404 is not worth a retry
    outcome = download(QStringLiteral("/pic/gone.jpg"), strict);
    EXPECT_EQ(outcome.result, PictureOutcome::Result::Failed);
    EXPECT_EQ(outcome.attempts, 1);
    EXPECT_EQ(outcome.filePath, QString());
    EXPECT_TRUE(allFiles().isEmpty());
}

TEST_F(PictureHooksTest, RetriesStopWhenCancelled)
{
    m_server.on("/pic/busy.jpg", gstest::Answer::status(503, {}, "busy"));
    PictureDownloadHooks hooks;
    hooks.retries = 5;
    hooks.retryPause = std::chrono::milliseconds(20);
    // Cancelled once the second fetch has been answered: no third one.
    hooks.cancelled = [this] { return requestsFor("/pic/busy.jpg") >= 2; };
    const PictureOutcome outcome = download(QStringLiteral("/pic/busy.jpg"), hooks);
    EXPECT_EQ(outcome.result, PictureOutcome::Result::Failed);
    EXPECT_EQ(outcome.statusCode, 503);
    EXPECT_EQ(outcome.attempts, 2);
    EXPECT_EQ(requestsFor("/pic/busy.jpg"), 2);
}

} // namespace
