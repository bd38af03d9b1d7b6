// The desktop folder opener hands the folder to the desktop as a local-file URL. A handler for the
// "file" scheme takes the request here, so nothing opens.
#include "gleanshot/harvest/IFolderOpener.h"
#include "veneerkit/platform/FolderOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class FileUrlCatcher : public QObject
{
    Q_OBJECT
public:
    FileUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "catchUrl"); }
    ~FileUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> urls;

public slots:
    void catchUrl(const QUrl &url) { urls << url; }
};

TEST(FolderOpener, AsksTheDesktopToOpenTheFolderAsALocalFile)
{
    FileUrlCatcher catcher;
    const QString folder = QStringLiteral("/tmp/下载/shop.example-list.htm-a=1 b#c");
    EXPECT_TRUE(vk::platform::openFolder(folder));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].isLocalFile());
    EXPECT_EQ(catcher.urls[0].toLocalFile(), folder);
}

TEST(FolderOpener, SystemOpenerGoesThroughTheDesktop)
{
    FileUrlCatcher catcher;
    SystemFolderOpener opener;
    opener.openFolder(QStringLiteral("/tmp/grab"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QStringLiteral("/tmp/grab"));
}

} // namespace

#include "FolderOpenerTest.moc"
