// The settings window's frame, offscreen: the sidebar and its selection, the title and
// description over the selected section, the alert of the store's errors, the in-place updates
// and what they cost, and the About section.

#include "ui/settings/SettingsView.h"

#include "model/common/DisplayText.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "store/AppStore.h"
#include "support/EmptyRoom.h"
#include "support/PaintRecorder.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/settings/AboutSection.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Draws the view without showing it. The light palette is set first, so colours a test resolves
// for the light scheme match what is drawn. The painter is declared after the recorder and so ends
// while the recorder, moved out to the caller, is still alive.
std::unique_ptr<PaintRecorder> drawView(SettingsView &view)
{
    view.setPalette(Theme::palette(ColorScheme::light));
    view.resize(SettingsMetrics::contentWidth, SettingsMetrics::contentHeight);
    // A window that was never shown has had no layout pass, so both are run by hand, the outer one
    // first: it gives the section its size, and the section's own layout then divides that size.
    view.layout()->activate();
    view.details()->layout()->activate();
    auto recorder = std::make_unique<PaintRecorder>(view.size());
    QPainter painter(recorder.get());
    // With DrawChildren alone the view's own background is not painted, so it does not turn up
    // among the recorded fills.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder;
}

// The texts as one line of words, however the labels wrapped them.
QString wordsOf(const PaintRecorder &recorder)
{
    // A sentence drawn as "Everything useful, one" and "Dock away." comes back as one piece, with
    // each run of white space reduced to a single space, so it can be searched whole.
    return recorder.texts().join(u' ').simplified();
}

// A message box is a window of its own even when it has a parent, so the search goes through the
// top-level widgets of the whole process. Boxes that are closed but not yet deleted are left out
// by the visibility check.
QList<QMessageBox *> openAlerts()
{
    QList<QMessageBox *> result;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
            result.append(box);
        }
    }
    return result;
}

// Points the data folders of this process at a temporary folder for as long as it lives.
class DataFolders
{
public:
    // The old values are read in the initialisers, before the body overwrites the variables. Both
    // variables are redirected, so a file installed on the machine running the tests is not found
    // in place of the test's own.
    DataFolders()
        : m_home(qgetenv("XDG_DATA_HOME"))
        , m_dirs(qgetenv("XDG_DATA_DIRS"))
    {
        qputenv("XDG_DATA_HOME", m_folder.filePath(u"home"_s).toUtf8());
        qputenv("XDG_DATA_DIRS", m_folder.filePath(u"system"_s).toUtf8());
    }
    // Runs before the members are destroyed, so the variables stop pointing at the folder before
    // it is removed. A variable that was unset comes back empty, which the XDG base directory
    // rules treat as unset.
    ~DataFolders()
    {
        qputenv("XDG_DATA_HOME", m_home);
        qputenv("XDG_DATA_DIRS", m_dirs);
    }

    // Writes a small file below the temporary system folder and returns its full path, or an empty
    // string when it could not be opened or written. Missing parent folders are created first,
    // since opening a file does not create them.
    QString install(const QString &name)
    {
        const QString path = m_folder.filePath(u"system/halvorn/"_s + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("Notices\n") > 0 ? path : QString();
    }

private:
    // Deleted with its contents when the object goes, installed files included.
    QTemporaryDir m_folder;
    QByteArray m_home;
    QByteArray m_dirs;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need a window build a TestStore first and the view after it,
// so the view is destroyed before the store it refers to.
class SettingsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Called before every test and every data row. The application version belongs to the whole
    // process, so it is emptied here to give each one the same start.
    void init() { QCoreApplication::setApplicationVersion(QString()); }

    // Each row gives the title asked for, the description expected under it and the sidebar row
    // expected to be highlighted, where an empty text means none.
    void showsTheSelectedSection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("highlighted");
        // Kept in a variable because it is also the description expected for titles that match no
        // section.
        const QString about = u"Everything useful, one Dock away."_s;
        const QList<std::pair<QString, QString>> listed {
            { u"General"_s, u"Startup, units, and your local configuration."_s },
            { u"Layout"_s, u"Where your dock sits and how it works beside the desktop dock."_s },
            { u"Screens"_s, u"Choose which displays show Halvorn."_s },
            { u"Dock"_s, u"Your widgets, favorite apps, and quick access."_s },
            { u"Profiles"_s, u"A different dock for every part of your day."_s },
            { u"Appearance"_s, u"Make every detail feel like yours."_s },
            { u"Shortcuts"_s, u"Keep your dock one keystroke away."_s },
            { u"Privacy"_s,
              u"Choose what your widgets can access. Data stays on this computer unless you connect a service."_s },
            { u"About"_s, about },
        };
        for (const auto &[title, description] : listed) {
            QTest::newRow(qPrintable(title)) << title << description << title;
        }
        // Titles are matched with their case: "general" is not "General", so it gets the About
        // content and no highlighted row, just like a title that does not exist.
        QTest::newRow("listed title in another case") << u"general"_s << about << QString();
        QTest::newRow("unknown title") << u"Foo"_s << about << QString();
    }

    // Compares what the view reports with what it draws. For an unlisted title the two differ on
    // purpose: section() and the drawn title keep the caller's text, while the content and
    // description are those of About.
    void showsTheSelectedSection()
    {
        QFETCH(QString, section);
        QFETCH(QString, description);
        QFETCH(QString, highlighted);
        TestStore test;
        SettingsView view(test.create(), section);
        const std::unique_ptr<PaintRecorder> drawn = drawView(view);

        QCOMPARE(view.section(), section);
        QCOMPARE(view.sectionDescription(), description);
        QCOMPARE(view.sidebar()->highlighted(), highlighted);
        QVERIFY(drawn->texts().contains(section));
        // Said once, under the title; only the About section repeats its line, as its tagline.
        const bool showsAbout = qobject_cast<AboutSection *>(view.details()) != nullptr;
        QCOMPARE(wordsOf(*drawn).count(description), showsAbout ? 2 : 1);
        // Only the highlighted row of the sidebar is filled with the accent colour (the section's
        // switches and drawings may use it too).
        const QColor accent = ThemeColor::electric().resolve(ColorScheme::light);
        // Fills are recorded in the view's coordinates, so the sidebar's rectangle is moved into
        // them before the two are compared.
        const QRectF sidebar(view.sidebar()->mapTo(&view, QPoint(0, 0)), view.sidebar()->size());
        QList<QRectF> filled;
        for (const PaintRecorder::Fill &fill : drawn->fills()) {
            if (fill.color == accent && sidebar.intersects(fill.rect)) {
                filled.append(fill.rect);
            }
        }
        if (highlighted.isEmpty()) {
            QVERIFY(filled.isEmpty());
        } else {
            const QAbstractButton *row = view.sidebar()->row(highlighted);
            // Comparing the whole list proves two things at once: there is exactly one accent fill
            // in the sidebar, and it covers the full rectangle of the highlighted row.
            QCOMPARE(filled, QList<QRectF>({ QRectF(QRect(row->mapTo(&view, QPoint(0, 0)), row->size())) }));
        }
        // An empty highlight stands for an unlisted title, which must show About as well.
        const bool about = !highlighted.isEmpty() ? highlighted == u"About"_s : true;
        QCOMPARE(qobject_cast<AboutSection *>(view.details()) != nullptr, about);
    }

    // No section keeps room or spacing for what it does not show: an empty list or an empty
    // container takes none.
    void nothingTakesRoomItDoesNotFill()
    {
        TestStore test;
        AppStore &store = test.create();
        QStringList found;
        for (const SettingsSectionInfo &info : SettingsSections::all()) {
            SettingsView view(store, info.title);
            view.resize(SettingsMetrics::contentWidth, SettingsMetrics::contentHeight);
            view.show();
            // Lets pending layout work finish, so that the room is measured on settled geometry.
            QCoreApplication::processEvents();
            for (const QString &place : EmptyRoom::of(*view.details())) {
                // Findings are gathered over all sections and checked once after the loop, so a
                // failure names every place and not just the first.
                found.append(info.title + u": "_s + place);
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A title comes from the caller: markup shows as typed, and a huge one is laid out only up to
    // the display length, while the view keeps it whole.
    void aCallersTitleIsPlainTextAtDisplayLength()
    {
        TestStore test;
        SettingsView view(test.create(), u"<b>Foo</b>"_s);
        QVERIFY(drawView(view)->texts().contains(u"<b>Foo</b>"_s));

        const QString huge(20'000, u'W');
        view.setSection(huge);
        QCOMPARE(view.section(), huge);
        const QStringList texts = drawView(view)->texts();
        // Without this check the loop below would also pass if the title were not drawn at all.
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](const QString &text) { return text.startsWith(u"WWWW"_s); }));
        for (const QString &text : texts) {
            // One character more than maximumLength is allowed, so the 20,000 letters must arrive
            // at the painter cut down to that bound.
            QVERIFY2(text.size() <= DisplayText::maximumLength + 1, qPrintable(text.left(40)));
        }
    }

    // A click on a row shows its section; the row stays chosen when clicked again.
    void sidebarRowsChooseTheSection()
    {
        TestStore test;
        // Starts from a title no row carries, so the first click has to create a selection and not
        // merely move one.
        SettingsView view(test.create(), u"Foo"_s);
        view.show();
        // About comes twice in a row to catch a row that would toggle itself off on the second
        // click.
        for (const QString &title : { u"Layout"_s, u"About"_s, u"About"_s, u"General"_s }) {
            QTest::mouseClick(view.sidebar()->row(title), Qt::LeftButton);
            QCOMPARE(view.section(), title);
            QCOMPARE(view.sidebar()->highlighted(), title);
        }
    }

    void theAlertShowsEachErrorOnce_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK") << u"x"_s << false;
        QTest::newRow("Escape") << u"x"_s << true;
        // An error is present or absent whatever its text says, so even an empty message must open
        // an alert that can be dismissed.
        QTest::newRow("empty message") << QString(u""_s) << false;
    }

    void theAlertShowsEachErrorOnce()
    {
        QFETCH(QString, message);
        QFETCH(bool, escape);
        TestStore test;
        AppStore &store = test.create();
        SettingsView view(store, u"General"_s);
        view.show();
        // The alert opens only over a window that is on screen, so the errors below must not be
        // set before that.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(openAlerts().isEmpty());

        store.setError(message);
        // The same message again while it shows opens no second alert.
        store.setError(message);
        QCOMPARE(openAlerts().size(), 1);
        QMessageBox *box = openAlerts().first();
        QCOMPARE(box->windowTitle(), u"Halvorn"_s);
        QCOMPARE(box->text(), message);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), u"OK"_s);
        // Window modality blocks the settings window alone and leaves the application's other
        // windows usable.
        QCOMPARE(box->windowModality(), Qt::WindowModal);

        if (escape) {
            // A message box with a single button treats that button as its escape button, so the
            // key has to end the same way as the click.
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->buttons().first()->click();
        }
        // Dismissing the alert clears the error in the store at once, while the box may take a few
        // more turns of the event loop to vanish, hence the waiting check after it.
        QVERIFY(!store.error());
        QTRY_VERIFY(openAlerts().isEmpty());
        // Gone for good, until a new message comes.
        view.hide();
        view.show();
        // Gives an alert that wrongly came back with the window the chance to appear before the
        // check.
        QCoreApplication::processEvents();
        QVERIFY(openAlerts().isEmpty());
        store.setError(u"y"_s);
        // It opens once the window is on screen again.
        QTRY_COMPARE(openAlerts().size(), 1);
        QCOMPARE(openAlerts().first()->text(), u"y"_s);
        // Cleared elsewhere, the alert closes.
        store.setError(std::nullopt);
        QTRY_VERIFY(openAlerts().isEmpty());
    }

    // The store keeps the error while there is no window to show it on, and the view picks it up
    // when it opens. Dismissing it then clears the store in the usual way.
    void anErrorSetWhileHiddenShowsOnOpening()
    {
        TestStore test;
        AppStore &store = test.create();
        SettingsView view(store, u"General"_s);
        store.setError(u"The configuration could not be saved."_s);
        QVERIFY(openAlerts().isEmpty());
        view.show();
        // Once the window is on screen, so that the alert stays above it.
        QTRY_COMPARE(openAlerts().size(), 1);
        QCOMPARE(openAlerts().first()->text(), u"The configuration could not be saved."_s);
        openAlerts().first()->buttons().first()->click();
        QVERIFY(!store.error());
    }

    // Both rows make the same change, and only the expected count differs: one refresh when
    // counting is on, zero when it is off.
    void oneStoreChangeRefreshesTheSectionOnce_data()
    {
        QTest::addColumn<bool>("counting");
        QTest::newRow("counting off") << false;
        QTest::newRow("counting on") << true;
    }

    void oneStoreChangeRefreshesTheSectionOnce()
    {
        QFETCH(bool, counting);
        ProbeCounters::setEnabled(counting);
        TestStore test;
        AppStore &store = test.create();
        SettingsView view(store, u"Shortcuts"_s);
        view.show();
        // Building and showing the view may already have counted refreshes, so the count starts
        // again just before the change under test.
        ProbeCounters::shared().reset();

        DockConfiguration configuration = store.config();
        // Flipped, not set to a fixed value, so the new configuration differs from the old one
        // whatever the default is.
        configuration.monochrome = !configuration.monochrome;
        store.setConfig(configuration);
        QCOMPARE(ProbeCounters::shared().snapshot().value(u"settingsBody"_s), counting ? 1 : 0);
        // The switch holds for the whole process, so it is turned off again for the tests that
        // follow.
        ProbeCounters::setEnabled(false);
    }

    // A change of the store reaches the shown controls in place: nothing is rebuilt, so the
    // control the user is at keeps the keyboard.
    void storeChangesUpdateTheControlsInPlace()
    {
        TestStore test;
        AppStore &store = test.create();
        SettingsView view(store, u"Shortcuts"_s);
        view.show();
        // A widget reports keyboard focus only while its window is the active one, so the test
        // activates the window and waits before it sets the focus.
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        SettingsSection *section = view.details();
        SettingsSwitch *commandBar = nullptr;
        for (SettingsSwitch *box : section->findChildren<SettingsSwitch *>()) {
            if (box->accessibleName() == u"Command Bar"_s) {
                commandBar = box;
            }
        }
        QVERIFY(commandBar);
        // The option starts out on, so turning it off below is a real change that the switch has
        // to follow.
        QVERIFY(commandBar->isChecked());
        commandBar->setFocus();
        QVERIFY(commandBar->hasFocus());

        DockConfiguration configuration = store.config();
        DesktopOptions options = configuration.desktopOptions();
        options.commandBarEnabled = false;
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);

        // The same pointer means the section was not replaced. The switch found earlier is
        // therefore still the one on screen, and its state and focus can be checked directly.
        QCOMPARE(view.details(), section);
        QVERIFY(!commandBar->isChecked());
        QVERIFY(commandBar->hasFocus());

        // Changes while the window is away show when it is back.
        view.hide();
        options.commandBarEnabled = true;
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);
        view.show();
        // Checked right after show() with no event processing between, so the missed change has to
        // be applied by the time show() returns.
        QVERIFY(commandBar->isChecked());
    }

    // The wheel scrolls the page: a slider or a choice that passes under the pointer keeps its
    // value, and so does the configuration.
    void theWheelLeavesSlidersAndChoicesAlone()
    {
        TestStore test;
        AppStore &store = test.create();
        SettingsView view(store, u"Appearance"_s);
        view.show();
        const DockConfiguration before = store.config();
        const QList<QAbstractSlider *> sliders = view.details()->findChildren<QAbstractSlider *>();
        const QList<QComboBox *> choices = view.details()->findChildren<QComboBox *>();
        QVERIFY(!sliders.isEmpty());
        QVERIFY(!choices.isEmpty());
        QList<QWidget *> controls(sliders.cbegin(), sliders.cend());
        controls.append(QList<QWidget *>(choices.cbegin(), choices.cend()));
        for (QWidget *control : std::as_const(controls)) {
            const QPointF middle = QRectF(control->rect()).center();
            // One notch of a common wheel is 120, counted in eighths of a degree. Both directions
            // are sent, since a control at one end of its range could only move the other way.
            for (const int turn : { -120, 120 }) {
                QWheelEvent wheel(middle, control->mapToGlobal(middle), QPoint(), QPoint(0, turn), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                // Delivered straight to the control, so the test does not depend on where the real
                // pointer is or on how far the page is scrolled.
                QApplication::sendEvent(control, &wheel);
            }
        }
        QCOMPARE(store.config(), before);
    }

    // The content never lays out narrower than the window's width; widened, only the pane grows.
    // Shorter than the window's height (a screen of 960 by 540 points with a dock leaves 450),
    // the sidebar's rows close up until all of it shows, and below that the sidebar scrolls on
    // its own, never with the pane.
    void onlyThePaneGrows()
    {
        TestStore test;
        AppStore &store = test.create();
        for (const QString &section : SettingsView::sections()) {
            SettingsView view(store, section);
            QCOMPARE(view.minimumSize().width(), 868);
            // The lowest height tried below is 300, so no section may ask for more than that or
            // for more than the minimum width.
            QVERIFY2(view.minimumSizeHint().width() <= 868 && view.minimumSizeHint().height() <= 300,
                     qPrintable(section));
            view.show();
            for (const int width : { 868, 1400 }) {
                for (const int height : { 700, 610, 450, 300 }) {
                    view.resize(width, height);
                    QApplication::processEvents();
                    // The sidebar keeps its 220 pixels at both window widths and takes the full
                    // height. With a divider of one pixel, the pane starts at 221 and is 647 wide
                    // in a window of 868, and 1179 in one of 1400.
                    QCOMPARE(view.sidebar()->geometry(), QRect(0, 0, 220, height));
                    // The pane takes the rest beside the divider.
                    QCOMPARE(view.findChild<QScrollArea *>()->geometry(), QRect(221, 0, width - 221, height));
                    // The sidebar has a scroll area of its own, apart from the pane's that was
                    // checked just above.
                    const auto *sidebar = view.sidebar()->findChild<QScrollArea *>();
                    // Of the heights tried, only 300 may show the bar. At 450 the rows must
                    // already have closed up enough to fit.
                    QCOMPARE(sidebar->verticalScrollBar()->isVisible(), height < 450);
                    if (height < 450) {
                        // Once the sidebar scrolls, some rows are out of sight, so the check for
                        // full visibility applies only from 450 up.
                        continue;
                    }
                    QList<QWidget *> parts { view.sidebar()->addWidgetsButton() };
                    for (const QString &title : SettingsView::sections()) {
                        parts.append(view.sidebar()->row(title));
                    }
                    for (const QWidget *part : std::as_const(parts)) {
                        // The visible region equals the full rectangle only if nothing cuts off
                        // any part of the button or row.
                        QVERIFY2(part->visibleRegion() == QRegion(part->rect()),
                                 qPrintable(u"%1 at %2 high"_s.arg(part->accessibleName()).arg(height)));
                    }
                }
            }
        }
    }

    // "Add Widgets…" asks whoever hosts the window; hosted by nothing, it does nothing.
    void addWidgetsAsksTheShell()
    {
        TestStore test;
        SettingsView view(test.create(), u"General"_s);
        QSignalSpy asked(&view, &SettingsView::addWidgetsRequested);
        QCOMPARE(view.sidebar()->addWidgetsButton()->text(), u"Add Widgets…"_s);
        // Nothing but the spy listens here, so the click has to end in exactly one signal and no
        // other effect is needed.
        view.sidebar()->addWidgetsButton()->click();
        QCOMPARE(asked.count(), 1);
    }

    void theVersionIsTheBuildsText_data()
    {
        QTest::addColumn<BuildInfo>("build");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a release") << BuildInfo { { u"CFBundleShortVersionString"_s, u"1.4"_s } } << u"1.4"_s;
        QTest::newRow("no version") << BuildInfo() << u"Development"_s;
        // Only a text counts as a version: the number 1.4 is not turned into "1.4" but treated
        // like a missing entry.
        QTest::newRow("a number for a version")
            << BuildInfo { { u"CFBundleShortVersionString"_s, 1.4 } } << u"Development"_s;
    }

    void theVersionIsTheBuildsText()
    {
        QFETCH(BuildInfo, build);
        QFETCH(QString, shown);
        QCOMPARE(SettingsView::appVersion(build), shown);
    }

    void showsTheVersionOnBothSides()
    {
        TestStore test;
        SettingsView view(test.create(), u"About"_s);
        const QString shown = SettingsView::appVersion();
        // An empty version would still let the two comparisons below match, so it is ruled out
        // first.
        QVERIFY(!shown.isEmpty());
        const std::unique_ptr<PaintRecorder> drawn = drawView(view);
        // With a version of "1.4" the two lines would read "1.4 · Standalone Linux application"
        // and "Standalone · 1.4".
        QVERIFY(drawn->texts().contains(shown + u" · Standalone Linux application"_s));
        QVERIFY(drawn->texts().contains(u"Standalone · "_s + shown));
    }

    // The tagline stands in the section too, below the header, though the window's line above
    // already says it: there in the desktop's title 3 style at medium weight.
    void theAboutSectionCarriesTheTagline()
    {
        TestStore test;
        SettingsView view(test.create(), u"About"_s);
        const std::unique_ptr<PaintRecorder> drawn = drawView(view);
        const QString tagline = u"Everything useful, one Dock away."_s;
        QCOMPARE(drawn->texts().count(tagline), 2);
        int titled = 0;
        for (const PaintRecorder::Mark &mark : drawn->marks()) {
            // The tagline is drawn twice, and the size tells the two apart. QFontInfo gives the
            // size in pixels even where the font was set in points.
            if (mark.text == tagline && QFontInfo(mark.font).pixelSize() == 15) {
                QCOMPARE(mark.font.weight(), QFont::Medium);
                QCOMPARE(mark.font.letterSpacing(), 0.0);
                ++titled;
            }
        }
        // Guards the checks inside the loop, which would be skipped without notice if no tagline
        // had this size.
        QCOMPARE(titled, 1);
    }

    // Each row holds the section, the beginning of a text in it, and the pixel size and weight
    // expected. Only the beginning is given, so a row such as "Everyday · " does not depend on
    // what follows.
    void namedStylesAsDrawn_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("weight");
        const int regular = QFont::Normal;
        QTest::newRow("diagnostics note, caption") << "General"
                                                   << "Export app and system information" << 10 << regular;
        QTest::newRow("displays note, caption") << "Screens"
                                                << "One Display falls back" << 10 << regular;
        QTest::newRow("widget count line, headline") << "Dock"
                                                     << "Everyday · " << 13 << int(QFont::DemiBold);
        QTest::newRow("profile widget count, caption") << "Profiles"
                                                       << "7 widgets" << 10 << regular;
        QTest::newRow("rules note, caption") << "Profiles"
                                             << "Switch profile at a time of day." << 10 << regular;
        QTest::newRow("background note, caption") << "Appearance"
                                                  << "Sits under the dock style." << 10 << regular;
        QTest::newRow("dock style name, caption") << "Appearance"
                                                  << "Dark Glass" << 10 << regular;
    }

    // Texts the sections set in the desktop's named styles, as drawn, without letter spacing.
    void namedStylesAsDrawn()
    {
        QFETCH(QString, section);
        QFETCH(QString, start);
        QFETCH(int, pixels);
        QFETCH(int, weight);
        TestStore test;
        SettingsView view(test.create(), section);
        const std::unique_ptr<PaintRecorder> drawn = drawView(view);
        const QList<PaintRecorder::Mark> &marks = drawn->marks();
        // The first drawn text with this beginning decides, so a new row needs a beginning that no
        // earlier text in the section shares.
        const auto mark
            = std::find_if(marks.cbegin(), marks.cend(),
                           [&start](const PaintRecorder::Mark &mark) { return mark.text.startsWith(start); });
        // On a failure the message lists all the texts that were drawn, which shows whether the
        // wording changed or the text is gone.
        QVERIFY2(mark != marks.cend(), qPrintable(drawn->texts().join(u" | "_s)));
        QCOMPARE(QFontInfo(mark->font).pixelSize(), pixels);
        QCOMPARE(int(mark->font.weight()), weight);
        QCOMPARE(mark->font.letterSpacing(), 0.0);
    }

    void theLicenceButtonShowsOnlyWhenInstalled_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("not installed") << false;
    }

    // Covers the way from the installed file to the button: the file is looked up in the data
    // folders, the button exists only if it was found, and a click hands its path to the opener.
    void theLicenceButtonShowsOnlyWhenInstalled()
    {
        QFETCH(bool, installed);
        // Has to come before the first lookup and stay until the end, so that both rows see only
        // the temporary folders.
        DataFolders folders;
        const QString notices = installed ? folders.install(u"third-party-notices.txt"_s) : QString();
        // In the row without the file both sides are empty: a lookup that finds nothing returns an
        // empty path.
        QCOMPARE(AboutSection::noticesFile(), notices);

        TestStore test;
        RecordingOpener opener;
        // The opener is put in place before the store is created. It records requests as text, so
        // the click below opens nothing on the desktop.
        test.environment.opener = &opener;
        SettingsView view(test.create(), u"About"_s);
        auto *about = qobject_cast<AboutSection *>(view.details());
        QVERIFY(about);
        QCOMPARE(about->noticesButton() != nullptr, installed);
        const std::unique_ptr<PaintRecorder> drawn = drawView(view);
        // The credits are part of the section in both rows; only the button depends on the file.
        QVERIFY(wordsOf(*drawn).contains(u"Material Icons and Adwaita"_s));
        if (installed) {
            about->noticesButton()->click();
            // The whole list is compared, so one click must make one request, with the path that
            // was found and nothing else.
            QCOMPARE(opener.requests, QStringList { u"openFile "_s + notices });
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
