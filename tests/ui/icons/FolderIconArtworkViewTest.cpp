/*
 * Follows the view from its placeholder to artwork or failure and checks the order of what it
 * shows, the requests it causes and the pixels it draws. Showing a view starts its work; the
 * results come back through the event loop, so the tests wait for content() to change. Views made
 * in one test share a delivery and an artwork object, so what one has fetched or decoded is there
 * for the next. init() rebuilds both over an emptied cache.
 */
#include "ui/icons/FolderIconArtworkView.h"

#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "support/Files.h"
#include "support/InkColumns.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/Pictures.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/ThemeColor.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;
using Content = FolderIconArtworkView::Content;

namespace {

// The id doubles as the name. No digest is set here; remoteEntry() adds one for the file that is
// downloaded.
FolderIconEntry artworkEntry(const QString &id, const QString &file)
{
    FolderIconEntry entry;
    entry.id = id;
    entry.name = id;
    entry.category = u"c"_s;
    entry.collection = u"K"_s;
    entry.file = file;
    return entry;
}

} // namespace

// One library icon's artwork coming on screen: shipped, downloaded from a loopback HTTPS server,
// or failing, and the four things it can show.
class FolderIconArtworkViewTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    ManualClock m_clock;
    QNetworkAccessManager m_network;
    HttpsTestServer m_server;
    // Encoded once and used both for the server's answer and for the digest, so the two agree. Qt
    // writes WebP through an image plugin, and init() checks that bytes came out.
    QByteArray m_remoteArtwork = Pictures::encoded(Pictures::solid(64, 64, Qt::red), "WEBP");
    std::unique_ptr<FolderIconDelivery> m_delivery;
    // Built on *m_delivery, and declared after it so that it is destroyed first.
    std::unique_ptr<FolderArtwork> m_artwork;

    // The digest is the SHA-256 of the bytes the server sends, in hexadecimal.
    FolderIconEntry remoteEntry() const
    {
        FolderIconEntry entry = artworkEntry(u"remote"_s, u"Posters/remote.webp"_s);
        entry.digest = QString::fromLatin1(
            QCryptographicHash::hash(m_remoteArtwork, QCryptographicHash::Sha256).toHex());
        return entry;
    }
    std::unique_ptr<FolderIconArtworkView> makeView(const FolderIconEntry &entry)
    {
        // 192 is twice the 96 points the view measures, enough pixels for a 2x screen.
        auto view = std::make_unique<FolderIconArtworkView>(entry, 192, *m_delivery, *m_artwork);
        view->resize(96, 96);
        view->setPalette(Theme::palette(ColorScheme::light));
        return view;
    }
    // The contents a view goes through, the first included.
    static std::shared_ptr<QList<Content>> record(FolderIconArtworkView &view)
    {
        // Starts with the present content because the signal reports only later changes. The list
        // is shared between the caller and the connection, which ends with the view.
        auto seen = std::make_shared<QList<Content>>(QList<Content> { view.content() });
        QObject::connect(&view, &FolderIconArtworkView::contentChanged, &view,
                         [&view, seen] { seen->append(view.content()); });
        return seen;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_server.isListening());
        QVERIFY(!m_remoteArtwork.isEmpty());
        // A file left from an earlier test would be shown without a request, and the spinner and
        // the request count would be missed.
        QDir(m_folder.filePath(u"cache"_s)).removeRecursively();
        QVERIFY(writeFile(m_folder.filePath(u"FolderIcons/Icons/badge.png"_s),
                          Pictures::png(Pictures::solid(128, 128, Qt::blue))));
        m_delivery = std::make_unique<FolderIconDelivery>(m_folder.filePath(u"cache"_s), m_server.url(u"/"_s),
                                                          m_clock, m_network);
        m_artwork = std::make_unique<FolderArtwork>(m_folder.filePath(u"FolderIcons"_s), *m_delivery);
        // Set again for each test, because some tests replace it with one that aborts or never
        // answers.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, m_remoteArtwork));
        });
    }

    void shippedArtworkNeverSpins()
    {
        const auto view = makeView(artworkEntry(u"badge"_s, u"Icons/badge.png"_s));
        const auto seen = record(*view);
        view->show();
        QTRY_COMPARE(view->content(), Content::artwork);
        // The whole sequence is compared, so even a spinner shown for a moment would fail the
        // test.
        QCOMPARE(*seen, QList<Content>({ Content::placeholder, Content::artwork }));
        QVERIFY(m_server.requests().isEmpty());
    }

    void remoteArtworkSpinsThenShows()
    {
        const auto view = makeView(remoteEntry());
        const auto seen = record(*view);
        view->show();
        QTRY_COMPARE(view->content(), Content::artwork);
        // The placeholder comes back between the spinner and the artwork: the download is over,
        // but the picture still has to be decoded.
        QCOMPARE(*seen,
                 QList<Content>(
                     { Content::placeholder, Content::spinner, Content::placeholder, Content::artwork }));
        QCOMPARE(m_server.requests().size(), 1);

        // Cached now: another view decodes it without a request.
        const auto again = makeView(remoteEntry());
        again->show();
        QTRY_COMPARE(again->content(), Content::artwork);
        QCOMPARE(m_server.requests().size(), 1);
    }

    void unreachableHostShowsTheQuestionMark()
    {
        // The connection is cut without an answer, so the download fails instead of stalling.
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) { socket.abort(); });
        const auto view = makeView(remoteEntry());
        view->show();
        QTRY_COMPARE(view->content(), Content::failure);
        QVERIFY(!view->isDownloading());
        QVERIFY(view->image().isNull());
    }

    void hiddenViewDropsItsResult()
    {
        const auto view = makeView(artworkEntry(u"badge"_s, u"Icons/badge.png"_s));
        // The decoding threads are busy until the view has been hidden.
        QSemaphore busy;
        // One blocking job for each thread fills the pool, so the decode that show() asks for has
        // to queue behind them until the permits are released after hide().
        for (int thread = 0; thread < PanelWork::pool().maxThreadCount(); ++thread) {
            PanelWork::pool().start([&busy] { busy.acquire(); });
        }
        view->show();
        view->hide();
        busy.release(PanelWork::pool().maxThreadCount());
        // Every job has ended after this, the decode included, and none still uses the local
        // semaphore. The short wait that follows lets a result posted to the main thread arrive,
        // so that the view has had its chance to take it wrongly.
        PanelWork::pool().waitForDone();
        QTest::qWait(100);
        QCOMPARE(view->content(), Content::placeholder);

        // The decoder kept it: shown again, the same image comes back.
        view->show();
        QTRY_COMPARE(view->content(), Content::artwork);
        // Copies of a QImage share a cache key, while a second decode would get a new one. Equal
        // keys therefore prove that the kept image was used.
        QCOMPARE(view->image().cacheKey(), m_artwork->image(view->entry(), 192).cacheKey());
    }

    void fourContentsRender()
    {
        // Waiting for its decode (never shown, so never started), downloading from a host that
        // stalls, failed, and the artwork.
        const auto waiting = makeView(artworkEntry(u"badge"_s, u"Icons/badge.png"_s));
        // Never answers, which keeps the download going and the spinner on screen for as long as
        // the test needs it.
        m_server.setHandler([](QSslSocket &, const HttpsTestServer::Request &) {});
        const auto downloading = makeView(remoteEntry());
        downloading->show();
        QTRY_COMPARE(downloading->content(), Content::spinner);
        const auto failed = makeView(artworkEntry(u"gone"_s, u"Icons/gone.png"_s));
        failed->show();
        QTRY_COMPARE(failed->content(), Content::failure);
        const auto shown = makeView(artworkEntry(u"badge"_s, u"Icons/badge.png"_s));
        shown->show();
        QTRY_COMPARE(shown->content(), Content::artwork);

        const QImage placeholder = waiting->grab().toImage();
        const QImage spinner = downloading->grab().toImage();
        const QImage failure = failed->grab().toImage();
        const QImage artwork = shown->grab().toImage();
        // The centre of the 96-point view, which the solid blue badge must cover.
        QCOMPARE(artwork.pixelColor(48, 48), QColor(Qt::blue));
        QVERIFY(placeholder != failure);
        QVERIFY(placeholder != spinner);
        QVERIFY(spinner != failure);
        // Only the download turns a spinner, and only while it is shown.
        QVERIFY(downloading->findChild<Spinner *>()->isTurning());
        // Each view has its Spinner as a child whatever it shows, so these check that it stands
        // still, not that it is absent.
        for (const auto *still : { waiting.get(), failed.get(), shown.get() }) {
            QVERIFY(!still->findChild<Spinner *>()->isTurning());
        }
        downloading->hide();
        QVERIFY(!downloading->findChild<Spinner *>()->isTurning());
    }

    void symbolsFillTheirInset()
    {
        // The folder symbols are scaled to fit the view inset by 12 points on every side: in the
        // 96-point view the larger side of their ink measures 72 points, 144 pixels at 2x,
        // centred.
        const auto waiting = makeView(artworkEntry(u"badge"_s, u"Icons/badge.png"_s));
        const auto failed = makeView(artworkEntry(u"gone"_s, u"Icons/gone.png"_s));
        failed->show();
        QTRY_COMPARE(failed->content(), Content::failure);
        // The view never shown still has its placeholder symbol and the other its failure symbol,
        // so both are measured.
        for (FolderIconArtworkView *view : { waiting.get(), failed.get() }) {
            const QRect ink = inkBounds(*view);
            const int larger = std::max(ink.width(), ink.height());
            // 96 - 2 × 12 = 72 points, or 144 pixels. The whole view is 192 pixels wide at 2x, so
            // its centre is at 96; two pixels either way allow for rounding and soft edges.
            QVERIFY2(std::abs(larger - 144) <= 2, qPrintable(QString::number(larger)));
            QVERIFY2(std::abs(ink.center().x() - 96) <= 2 && std::abs(ink.center().y() - 96) <= 2,
                     qPrintable(QStringLiteral("%1, %2").arg(ink.center().x()).arg(ink.center().y())));
        }
    }
};

QTEST_MAIN(FolderIconArtworkViewTest)
#include "FolderIconArtworkViewTest.moc"
