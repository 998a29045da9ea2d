/*
 * Checks the settings card for software updates against a real controller and a fake updater. Each
 * test fills the updater and a setup first, builds the controller from them and then the card on
 * top, so values flow from updater to controller to card, and a click travels back the other way.
 * The controller's values may arrive late, so tests that depend on them wait for a visible sign
 * before they compare the rest. The card is never shown as a window, which is why visibility is
 * asked relative to the card.
 */
#include "ui/updates/UpdateSettingsCard.h"

#include "model/time/DateFormatterCache.h"
#include "services/updates/UpdateController.h"
#include "support/FakeUpdater.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/theme/ThemeColor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A complete set of build values that the controller accepts. Tests copy it and spoil one entry to
// get a refusal; the key is the Base64 form of 32 bytes.
BuildInfo sound()
{
    return BuildInfo {
        { BuildInfoKey::feedAddress, u"https://brackenfold.com/updates/appcast.xml"_s },
        { BuildInfoKey::publicKey, QString::fromLatin1(QByteArray(32, 'k').toBase64()) },
        { BuildInfoKey::signedFeed, true },
        { BuildInfoKey::verifyBeforeExtraction, true },
        { BuildInfoKey::systemProfiling, false },
        { BuildInfoKey::scripting, false },
    };
}

// Draws the card in a scheme; saved as a PNG when HALVORN_RENDER_DIR names a folder, to look at.
QImage render(UpdateSettingsCard &card, ColorScheme scheme, const QString &name)
{
    card.setPalette(Theme::palette(scheme));
    // heightForWidth() returns -1 when a layout has no such rule, so the size hint serves as the
    // lower bound. Wrapped labels can need more than the hint.
    card.resize(460, std::max(card.heightForWidth(460), card.sizeHint().height()));
    // A card that was never shown has not been laid out yet, so its children get their places
    // here.
    card.layout()->activate();
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    // The render call below draws without the window background, so the scheme's colour is laid
    // down beforehand.
    image.fill(Theme::palette(scheme).color(QPalette::Window));
    QPainter painter(&image);
    card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = qEnvironmentVariable("HALVORN_RENDER_DIR");
    if (!folder.isEmpty()) {
        image.save(folder + u'/' + name + (scheme == ColorScheme::dark ? u"-dark.png"_s : u"-light.png"_s));
    }
    return image;
}

} // namespace

// The card follows the controller's published values and writes its switches to the updater.
class UpdateSettingsCardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void aBuildThatNeverUpdatesShowsTheVersionAndTheSigner_data();
    void aBuildThatNeverUpdatesShowsTheVersionAndTheSigner();
    void showsANoticeInsteadOfTheLastCheck();
    void switchesFollowTheMirror();
    void lastCheckedFollowsTheLocale_data();
    void lastCheckedFollowsTheLocale();

private:
    // The updater is passed as a plain pointer and may be null. Tests declare it before the
    // controller, so it is destroyed after it.
    UpdateController::Setup setup(const BuildInfo &info, Updater *updater) const;

    QTemporaryDir m_root;
};

void UpdateSettingsCardTest::initTestCase()
{
    QVERIFY(QDir().mkpath(m_root.filePath(u"apps/Halvorn/bin"_s)));
    // Opening for writing creates an empty file, which is all that the bundle folder needs to hold
    // a program; it closes at the end of the function.
    QFile program(m_root.filePath(u"apps/Halvorn/bin/halvorn"_s));
    QVERIFY(program.open(QIODevice::WriteOnly));
}

UpdateController::Setup UpdateSettingsCardTest::setup(const BuildInfo &info, Updater *updater) const
{
    UpdateController::Setup result;
    result.info = info;
    result.bundle = m_root.filePath(u"apps/Halvorn"_s);
    result.updater = updater;
    // The bundle sits in a QTemporaryDir, so the list of temporary folders is emptied to keep its
    // own place from counting against it.
    result.location.temporaryFolders.clear();
    // A sibling of the apps folder, so the bundle does not lie inside it.
    result.location.removableFolders = { m_root.filePath(u"media"_s) };
    // Answers yes without looking at the disk, so the result does not depend on the rights of the
    // account that runs the test.
    result.location.writable = [](const QString &) { return true; };
    return result;
}

// Runs after each data row as well as each test, so a locale set by one row does not reach the
// next.
void UpdateSettingsCardTest::cleanup()
{
    QLocale::setDefault(QLocale::c());
    DateFormatterCache::shared().clear();
}

void UpdateSettingsCardTest::aBuildThatNeverUpdatesShowsTheVersionAndTheSigner_data()
{
    QTest::addColumn<bool>("inert");
    QTest::newRow("the inert controller") << true;
    QTest::newRow("a benchmark run") << false;
}

void UpdateSettingsCardTest::aBuildThatNeverUpdatesShowsTheVersionAndTheSigner()
{
    QFETCH(bool, inert);

    FakeUpdater updater;
    UpdateController::Setup given = setup(sound(), &updater);
    // The build values are sound and an updater is present, so this flag alone is what keeps the
    // controller from updating.
    given.benchmarking = true;
    UpdateController benchmarking(given);
    // Both rows expect the very same card, whichever controller stands behind it.
    UpdateSettingsCard card(inert ? UpdateController::inert() : benchmarking);
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        render(card, scheme, inert ? u"inert"_s : u"benchmark"_s);
    }
    // The version line with its button dimmed, and the signer line, nothing more: no switches, no
    // note on installing, and no reason of the card's own.
    const QList<QLabel *> labels = card.findChildren<QLabel *>();
    QStringList shown;
    for (const QLabel *label : labels) {
        // isVisible() would be false for every label of a card that is not on screen;
        // isVisibleTo() tells whether it would appear along with the card.
        if (label->isVisibleTo(&card)) {
            shown.append(label->text());
        }
    }
    // Sorted so that the comparison does not depend on the order in which the card created its
    // labels.
    shown.sort();
    // The parentheses keep the commas of the list from being read as further macro arguments.
    QCOMPARE(shown,
             (QStringList { u"Halvorn "_s + UpdateSettingsCard::version(), u"SOFTWARE UPDATES"_s,
                            u"Updates are signed by Orlisk and verified before they install."_s }));
    QVERIFY(card.checkButton()->isVisibleTo(&card));
    QVERIFY(!card.checkButton()->isEnabled());
    QVERIFY(card.checkButton()->toolTip().isEmpty());
    QVERIFY(!card.checksSwitch()->isVisibleTo(&card));
    QVERIFY(!card.downloadsSwitch()->isVisibleTo(&card));
    QVERIFY(!UpdateSettingsCard::version().isEmpty());
}

void UpdateSettingsCardTest::showsANoticeInsteadOfTheLastCheck()
{
    BuildInfo wrong = sound();
    // Replaces the false from the sound values; this one entry is enough for the controller to
    // publish a notice.
    wrong.insert(BuildInfoKey::scripting, true);
    UpdateController controller(setup(wrong, nullptr));
    UpdateSettingsCard card(controller);
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const QImage image = render(card, scheme, u"notice"_s);
        // The notice is drawn in the scheme's orange for text.
        const QColor orange = ThemeColor::hueText(ThemeColor::Hue::orange).resolve(scheme);
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y) {
            for (int x = 0; x < image.width() && !found; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Smoothed text blends with the background, so each channel may be off by up to
                // 23: for a red of 200, anything from 177 to 223 passes.
                found = std::abs(pixel.red() - orange.red()) < 24 && std::abs(pixel.green() - orange.green()) < 24
                    && std::abs(pixel.blue() - orange.blue()) < 24;
            }
        }
        QVERIFY2(found, "no orange notice");
    }
    const QList<QLabel *> labels = card.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) {
        // The notice is read without a test for its presence, so this relies on the controller
        // having one for the spoiled values.
        return label->isVisibleTo(&card) && label->text() == *controller.notice();
    }));
    QVERIFY(!card.statusLabel()->isVisibleTo(&card));
}

void UpdateSettingsCardTest::switchesFollowTheMirror()
{
    FakeUpdater updater;
    // Set before the controller exists, so that it finds these values when it starts.
    updater.downloads = true;
    updater.last = QDateTime(QDate(2026, 9, 10), QTime(16, 9), Qt::UTC);
    UpdateController controller(setup(sound(), &updater));
    UpdateSettingsCard card(controller);
    // The button becomes enabled once the controller has taken over the updater's state. The plain
    // checks below lean on this wait.
    QTRY_VERIFY_WITH_TIMEOUT(card.checkButton()->isEnabled(), 10000);
    QVERIFY(card.checksSwitch()->isVisibleTo(&card));
    QVERIFY(card.checksSwitch()->isChecked());
    QVERIFY(card.downloadsSwitch()->isChecked());
    QVERIFY(card.downloadsSwitch()->isEnabled());
    QVERIFY(card.statusLabel()->isVisibleTo(&card));
    QVERIFY(card.statusLabel()->text().startsWith(u"Last checked "_s));
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        render(card, scheme, u"last-checked"_s);
    }

    // The user turns automatic checks off: the updater is told, and the switch follows what
    // comes back; the download switch stays as it was but cannot be changed.
    card.checksSwitch()->click();
    // The updater is told within the click itself, so no wait is needed here. The controller's own
    // value comes back later and is awaited on the next line.
    QVERIFY(!updater.automatic);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.automaticChecks(), 10000);
    QVERIFY(!card.checksSwitch()->isChecked());
    QVERIFY(!card.downloadsSwitch()->isEnabled());
    QVERIFY(card.downloadsSwitch()->isChecked());
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        render(card, scheme, u"checks-off"_s);
    }

    // A disabled button would ignore click(), so this also relies on manual checks staying
    // possible with the automatic ones turned off.
    card.checkButton()->click();
    QCOMPARE(updater.checks, 1);

    // A check under way: the button dims, its title alone, with no reason of the card's own.
    updater.checking = false;
    // Changing the field alone tells nobody; the signal is what makes the controller take notice.
    Q_EMIT updater.canCheckChanged(false);
    QTRY_VERIFY_WITH_TIMEOUT(!card.checkButton()->isEnabled(), 10000);
    QVERIFY(card.checkButton()->toolTip().isEmpty());
}

void UpdateSettingsCardTest::lastCheckedFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("status");
    // The test runs in UTC.
    QTest::newRow("en_US") << QLocale(u"en_US"_s) << u"Last checked Dec 15, 2026, 4:09\u202FPM."_s;
    QTest::newRow("de_DE") << QLocale(u"de_DE"_s) << u"Last checked 15. Dez. 2026, 16:09."_s;
    QTest::newRow("fr_FR") << QLocale(u"fr_FR"_s) << u"Last checked 15 déc. 2026, 16:09."_s;
    QTest::newRow("en_GB") << QLocale(u"en_GB"_s) << u"Last checked 15 Dec 2026, 16:09."_s;
    QTest::newRow("ja_JP") << QLocale(u"ja_JP"_s) << u"Last checked 2026\u5E7412\u670815\u65E5 16:09."_s;
}

void UpdateSettingsCardTest::lastCheckedFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, status);

    QLocale::setDefault(locale);
    // Cleared after the locale has changed and before the card is built, so the date is formatted
    // by a formatter made for this row's locale.
    DateFormatterCache::shared().clear();
    FakeUpdater updater;
    updater.last = QDateTime(QDate(2026, 12, 15), QTime(16, 9), Qt::UTC);
    UpdateController controller(setup(sound(), &updater));
    UpdateSettingsCard card(controller);
    // The status line appears only once the last check's date has come through the controller; its
    // text is compared after that.
    QTRY_VERIFY_WITH_TIMEOUT(card.statusLabel()->isVisibleTo(&card), 10000);
    QCOMPARE(card.statusLabel()->text(), status);
    QVERIFY(card.signerLabel()->isVisibleTo(&card));
}

QTEST_MAIN(UpdateSettingsCardTest)
#include "UpdateSettingsCardTest.moc"
