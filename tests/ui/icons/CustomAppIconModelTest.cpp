/*
 * Drives the icon editor's model, and in two tests its widgets, against a fresh store for each
 * test, with file picking and background removal answered by objects the test controls. A picture
 * enters through choose(), load() or a drop and turns up later in original(), chosen() and
 * preview(); apply() then stores the chosen bytes for the app and reset() takes them out of use.
 * Loading, removing and applying finish after the call has returned, so the tests wait with the
 * QTRY macros before comparing. cleanup() has to let every held removal end before the next init()
 * replaces the store.
 */
#include "ui/icons/CustomAppIconModel.h"

#include "model/common/DomainError.h"
#include "services/icons/AssetStore.h"
#include "support/AnsweringFilePicker.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/TestStore.h"
#include "ui/icons/AppIconComparison.h"
#include "ui/icons/CustomAppIconPicker.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/theme/ThemeColor.h"

#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The key the model saves the icon under in customAppIcons. The tests look the asset id up with
// the same key.
const QString notesIdentity = u"org.example.Notes"_s;

// A removal the test lets finish when it chooses, counting how often it started.
struct HeldRemoval
{
    // Starts with no permits, so a removal blocks until the test releases one. A permit released
    // early is kept, so it doesn't matter whether the worker or the test gets there first.
    QSemaphore release;
    // Atomic because the removal counts on a worker thread while the test reads it on the main
    // thread.
    std::atomic<int> started { 0 };
    // Differs from the pictures the tests load, so finding these bytes in chosen() proves that the
    // removal's result was taken.
    QByteArray subject = Pictures::png(Pictures::solid(20, 20, Qt::green));
    // Empty means the removal succeeds. The worker reads it once it has its permit, so a test sets
    // it before releasing one.
    QString failure;

    // The returned function captures this object and ignores the picture it is given. The object
    // must outlive every removal still running, which cleanup() ensures by draining the pool.
    CustomAppIconModel::Removal function()
    {
        return [this](const QByteArray &) {
            ++started;
            release.acquire();
            if (!failure.isEmpty()) {
                throw DomainError(failure);
            }
            return subject;
        };
    }
};

// Matches the exact text and finds hidden buttons too, since findChildren() ignores visibility. A
// test can therefore check that a button exists but isn't shown.
QPushButton *buttonNamed(QWidget &view, const QString &text)
{
    for (QPushButton *button : view.findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Finding a label says nothing about its visibility; where that matters the test asks isVisible()
// as well.
QLabel *labelShowing(QWidget &view, const QString &text)
{
    for (QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

} // namespace

// The app icon editor as a user meets it: picking, dropping, removing the background, applying
// and resetting against a store in a temporary folder.
class CustomAppIconModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestStore> m_test;
    // The model works with this very object: a test sets the answer after making the model and
    // reads the recorded requests from it afterwards.
    AnsweringFilePicker m_files;
    HeldRemoval m_removal;
    QString m_red;
    QString m_blue;

    AppStore &store() { return *m_test->store; }
    std::unique_ptr<CustomAppIconModel> makeModel()
    {
        return std::make_unique<CustomAppIconModel>(store(), m_files, notesIdentity, u"Notes"_s, QIcon(),
                                                    m_removal.function());
    }
    // The model with the file loaded: the editor reads a file off the main thread.
    std::unique_ptr<CustomAppIconModel> modelWith(const QString &path)
    {
        // Waits up to ten seconds for original() to be filled. A timeout only warns, because
        // QVERIFY leaves with a plain return and can't be used in a function that returns a value;
        // the test's own checks then fail on the missing picture.
        auto model = makeModel();
        model->load(path);
        if (!QTest::qWaitFor([&model] { return model->original().has_value(); }, 10'000)) {
            qWarning("The picture was never loaded.");
        }
        return model;
    }
    // Writes into the folder of the current TestStore, so it can be called only once init() has
    // created that. An existing file of the same name is replaced.
    QString pictureFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_test->folder.filePath(u"pictures/"_s + name);
        writeFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    // The store comes first because pictureFile() writes into its folder. The picker and the
    // removal are members that live through a whole test, so answers, requests, the count and the
    // failure text are put back here.
    void init()
    {
        m_test = std::make_unique<TestStore>();
        m_test->create();
        m_files = AnsweringFilePicker();
        m_removal.started = 0;
        m_removal.failure.clear();
        m_red = pictureFile(u"red.png"_s, Pictures::png(Pictures::solid(64, 64, Qt::red)));
        m_blue = pictureFile(u"blue.jpg"_s, Pictures::jpeg(Pictures::solid(64, 64, Qt::blue)));
    }
    void cleanup()
    {
        // A removal still held finishes on a model nobody shows.
        m_removal.release.release(8);
        // Must follow the release above: a worker still waiting for a permit would keep this from
        // ever returning.
        PanelWork::pool().waitForDone();
        // Takes back what nobody used, so that the next test's removal blocks again. With one
        // removal held, it uses one of the eight permits and seven are taken back here.
        m_removal.release.acquire(m_removal.release.available());
    }

    void pickApplyAndReset()
    {
        const auto model = makeModel();
        QVERIFY(!model->hasCustomIcon());

        m_files.answer = { m_red };
        model->choose();
        QCOMPARE(m_files.requests.size(), 1);
        QCOMPARE(m_files.requests.first().message, u"Pick a picture for Notes."_s);
        QCOMPARE(m_files.requests.first().prompt, u"Choose"_s);
        QCOMPARE(m_files.requests.first().multiple, false);
        QCOMPARE(m_files.requests.first().mimeTypes,
                 QStringList({ u"image/png"_s, u"image/jpeg"_s, u"image/heic"_s }));
        QTRY_VERIFY(model->original().has_value());
        // The file's bytes are kept as they are, not encoded again, which is why they can be
        // compared with the file itself.
        QCOMPARE(model->original(), readFile(m_red));
        // Until a background is removed, the picture to be applied is the one that was picked.
        QCOMPARE(model->chosen(), model->original());
        QCOMPARE(model->filename(), u"red.png"_s);
        // 256 pixels at a ratio of 2 make 128 points a side. The picked file is only 64 pixels
        // wide, so the preview's size doesn't follow the picture's.
        QCOMPARE(model->preview().size(), QSize(256, 256));
        QCOMPARE(model->preview().devicePixelRatio(), 2.0);

        model->apply();
        // Checked before the event loop runs again, so the saving can't have been reported yet.
        QVERIFY(model->isApplying());
        QTRY_COMPARE(model->message(), u"Notes is using your picture."_s);
        QVERIFY(!model->hasFailed());
        QVERIFY(!model->isApplying());
        QVERIFY(model->hasCustomIcon());
        // The configuration holds only an asset id; the picture's bytes are in the asset store
        // under that id.
        const QString id = store().config().desktopOptions().customAppIcons.value(notesIdentity);
        QCOMPARE(store().assets().data(id), readFile(m_red));
        QVERIFY(model->original().has_value());

        // Takes effect within the call, so the checks below need no waiting.
        model->reset();
        QCOMPARE(model->message(), u"Notes is back to its own icon."_s);
        QVERIFY(!model->hasCustomIcon());
        QVERIFY(!model->original() && !model->chosen() && model->preview().isNull());
        QVERIFY(model->filename().isEmpty());
    }

    // The name decides in the test what is put on disk, and the sentence is the message expected
    // for it. The characters U+2068 and U+2069 around a file name isolate its writing direction
    // from the rest of the sentence.
    void refusedFilesKeepThePicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sentence");

        QTest::newRow("text") << u"notes.txt"_s << u"That file couldn't be read as an image."_s;
        QTest::newRow("empty") << u"empty.png"_s << u"That file is empty."_s;
        QTest::newRow("folder") << u"folder"_s << u"That file couldn't be read as an image."_s;
        // A FIFO is refused at once; reading it would hang the window.
        QTest::newRow("fifo") << u"pipe"_s << u"That file couldn't be read as an image."_s;
        QTest::newRow("gone") << u"gone.png"_s
                              << u"“\u2068gone.png\u2069” is no longer there. Choose it again."_s;
        QTest::newRow("over the limit")
            << u"film.png"_s
            << u"“\u2068film.png\u2069” is 22 MB. The largest picture this keeps is 21 MB."_s;
    }
    // A good picture is loaded first and the refused file second, so every value checked at the
    // end must still be that of the first.
    void refusedFilesKeepThePicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, sentence);
        const QString path = m_test->folder.filePath(u"pictures/"_s + name);
        // The name gone.png matches no branch, so nothing exists at its path when load() is
        // called.
        if (name == u"notes.txt") {
            writeFile(path, "just words");
        } else if (name == u"empty.png") {
            writeFile(path, {});
        } else if (name == u"folder") {
            QDir().mkpath(path);
        } else if (name == u"pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (name == u"film.png") {
            // Sparse: one byte over the limit costs no disc.
            QFile film(path);
            // The length is itemLimit() plus 1,000,000 bytes, which the sentence gives as 22 MB
            // against a limit of 21 MB.
            QVERIFY(film.open(QIODevice::WriteOnly));
            QVERIFY(film.resize(store().assets().itemLimit() + 1'000'000));
        }
        const auto model = modelWith(m_red);
        const QByteArray before = *model->original();

        model->load(path);

        QTRY_COMPARE(model->message(), sentence);
        QVERIFY(model->hasFailed());
        QCOMPARE(model->original(), before);
        QCOMPARE(model->chosen(), before);
        QCOMPARE(model->filename(), u"red.png"_s);
        QVERIFY(!model->preview().isNull());
    }

    void removalRunsOnceAndCanBeUndone()
    {
        const auto model = modelWith(m_red);

        // The second call comes while the first removal is held or about to start, and must not
        // start another: the count checked below stays at 1.
        model->removeBackground();
        model->removeBackground();
        QVERIFY(model->isWorking());
        m_removal.release.release();
        QTRY_VERIFY(!model->isWorking());

        QCOMPARE(m_removal.started.load(), 1);
        QCOMPARE(model->chosen(), m_removal.subject);
        QCOMPARE(model->message(), u"Background removed."_s);
        QVERIFY(model->backgroundWasRemoved());
        QVERIFY(!model->preview().isNull());

        // Going back needs no work on another thread: the original was kept beside the subject, so
        // the picture and the message change at once.
        model->keepBackground();
        QCOMPARE(model->chosen(), model->original());
        QVERIFY(!model->backgroundWasRemoved());
        QVERIFY(!model->message());

        // Applying after a removal stores the subject under the picked file's name.
        model->removeBackground();
        m_removal.release.release();
        QTRY_VERIFY(!model->isWorking());
        model->apply();
        QTRY_VERIFY(model->hasCustomIcon());
        const QString id = store().config().desktopOptions().customAppIcons.value(notesIdentity);
        QCOMPARE(store().assets().data(id), m_removal.subject);
        QCOMPARE(store().assets().entries().last().filename, u"red.png"_s);
    }

    void failedRemovalKeepsThePicture()
    {
        const auto model = modelWith(m_red);
        // Set before the removal starts, because the worker thread reads it. The text thrown as a
        // DomainError is expected to reach the user unchanged.
        m_removal.failure = u"The subject couldn't be separated from the background."_s;

        model->removeBackground();
        m_removal.release.release();
        QTRY_VERIFY(!model->isWorking());

        QCOMPARE(model->message(), m_removal.failure);
        QVERIFY(model->hasFailed());
        QCOMPARE(model->chosen(), model->original());
    }

    void pictureDroppedDuringRemovalWins()
    {
        const auto model = modelWith(m_red);
        model->removeBackground();

        // The blue picture arrives while the removal of the red one's background is still held.
        // The subject that comes out later belongs to a picture no longer shown and must be
        // dropped, along with its "Background removed." message.
        model->load(m_blue);
        m_removal.release.release();
        QTRY_VERIFY(!model->isWorking());

        QTRY_COMPARE(model->chosen(), readFile(m_blue));
        QCOMPARE(model->original(), readFile(m_blue));
        QCOMPARE(model->filename(), u"blue.jpg"_s);
        QVERIFY(!model->message());
    }

    // A small file may hold a huge picture (64 KB of PNG for 7000 × 7000 pixels): the main thread
    // never decodes it, neither when it is dropped nor when it is used, and the preview is made
    // at the size shown.
    void hugePictureIsDecodedOffTheMainThread()
    {
        // One byte a pixel makes 49 million bytes when decoded, while a single shade compresses to
        // a small file.
        QImage grey(7000, 7000, QImage::Format_Grayscale8);
        grey.fill(128);
        const QString path = pictureFile(u"huge.png"_s, Pictures::png(grey));
        grey = QImage();
        const auto model = makeModel();

        model->load(path);
        // Still empty straight after load(), which shows that the call didn't wait for the
        // decoding. The check after apply() does the same for the saving.
        QVERIFY(!model->original());
        QTRY_VERIFY_WITH_TIMEOUT(model->original().has_value(), 30'000);
        QCOMPARE(model->filename(), u"huge.png"_s);
        QCOMPARE(model->preview().size(), QSize(256, 256));

        model->apply();
        QVERIFY(!model->hasCustomIcon());
        QTRY_VERIFY_WITH_TIMEOUT(model->hasCustomIcon(), 30'000);
        QCOMPARE(model->message(), u"Notes is using your picture."_s);
    }

    void viewTakesDropsAndShowsState()
    {
        const auto model = makeModel();
        CustomAppIconPicker view(*model);
        // A fixed light palette, so the red of the status text can be compared with the hue
        // resolved for the light scheme.
        view.setPalette(Theme::palette(ColorScheme::light));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QPushButton *use = buttonNamed(view, u"Use This Picture"_s);
        QVERIFY(use);
        QVERIFY(!use->isEnabled());
        QVERIFY(!buttonNamed(view, u"Reset to Default"_s)->isVisible());

        // Of three dropped files, the first is loaded.
        const auto drop = [&view](const QList<QUrl> &urls) {
            // Lives on the stack, which is enough because sendEvent() returns only after the view
            // has handled the event. The drag enters before it drops, as a real one does.
            QMimeData data;
            data.setUrls(urls);
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &enter);
            QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &event);
        };
        drop({ QUrl::fromLocalFile(m_blue), QUrl::fromLocalFile(m_red), QUrl::fromLocalFile(m_red) });
        QTRY_COMPARE(model->filename(), u"blue.jpg"_s);
        QVERIFY(use->isEnabled());
        QVERIFY(buttonNamed(view, u"Remove Background"_s)->isVisible());
        // Only the first item counts: one that is no local file loads nothing, whatever follows.
        drop({ QUrl(u"https://example.com/red.png"_s), QUrl::fromLocalFile(m_red) });
        // Nothing is expected to change, so there is no condition to wait for; a fixed pause gives
        // an unwanted load the time to show.
        QTest::qWait(100);
        QCOMPARE(model->filename(), u"blue.jpg"_s);

        // A dropped file that is no picture: the store's sentence in red, the picture stays.
        drop({ QUrl::fromLocalFile(pictureFile(u"notes.txt"_s, "just words")) });
        QTRY_VERIFY(model->hasFailed());
        QCOMPARE(model->filename(), u"blue.jpg"_s);
        QLabel *status = labelShowing(view, u"That file couldn't be read as an image."_s);
        QVERIFY(status && status->isVisible());
        QCOMPARE(status->palette().color(QPalette::WindowText),
                 ThemeColor::hue(ThemeColor::Hue::red).resolve(ColorScheme::light));

        // Return applies while the button is enabled; then "Reset to Default" shows.
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_VERIFY(model->hasCustomIcon());
        QVERIFY(buttonNamed(view, u"Reset to Default"_s)->isVisible());
        QVERIFY(labelShowing(view, u"Notes is using your picture."_s));

        // After a reset Return does nothing: there is no picture to use.
        model->reset();
        QVERIFY(!use->isEnabled());
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(!model->hasCustomIcon());
        QVERIFY(labelShowing(view, u"Notes is back to its own icon."_s));
    }

    // The arrow between the two icons sits midway down the row, whose items are each an icon
    // over its caption, not midway down the icons alone.
    void arrowIsCentredOnTheRow()
    {
        const auto model = makeModel();
        AppIconComparison row(*model);
        row.setPalette(Theme::palette(ColorScheme::light));
        const QSize size = row.sizeHint();
        row.resize(size);
        // Twice the row's size with a ratio of 2, so one point covers two pixels in the scan
        // below.
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        // Only children are drawn, without the window's background. What isn't ink stays
        // transparent, and the scan can go by alpha alone.
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

        // Between the app's own icon (128 wide, 12 before the arrow) and the placeholder.
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            // The arrow's columns start at 128 + 12 = 140 points and are 24 wide, which is pixels
            // 280 to 327. An alpha above 64 leaves out faint edges, and one such pixel is enough
            // to count the row.
            for (int x = 2 * 140; x < 2 * (140 + 24); ++x) {
                if (qAlpha(image.pixel(x, y)) > 64) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        QVERIFY2(top >= 0, "The arrow was not drawn.");
        // Half the sum of the top edge and the lower edge, bottom + 1, halved again to get points.
        // With top 100 and bottom 139 that is 240 / 4 = 60, the exact middle of a row 120 high.
        const double middle = (top + bottom + 1) / 4.0;
        QVERIFY2(std::abs(middle - size.height() / 2.0) <= 1.5,
                 qPrintable(u"The arrow's middle is at %1 in a row %2 high."_s.arg(middle).arg(size.height())));
    }
};

QTEST_MAIN(CustomAppIconModelTest)
#include "CustomAppIconModelTest.moc"
