// The application's look as the program sets it up: the palette of the chosen appearance in the
// controls of the platform's own look and in tool tips, switched while they are on screen, their
// face, and the icons found on a machine whose desktop names no icon theme (this offscreen one).

#include "ui/theme/Appearance.h"

#include "services/icons/IconTheme.h"
#include "support/FifoWatchdog.h"
#include "support/Gaps.h"
#include "support/HostileFiles.h"
#include "ui/library/LibraryEntry.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class FixedDesktop : public ColorSchemePreference
{
public:
    ColorScheme scheme() const override { return m_scheme; }
    void set(ColorScheme scheme)
    {
        m_scheme = scheme;
        Q_EMIT changed();
    }

private:
    ColorScheme m_scheme = ColorScheme::light;
};

// The colours a control of the platform's look and a tool tip are drawn in.
void verifyDrawnIn(const QWidget &button, ColorScheme scheme)
{
    const QPalette expected = Theme::palette(scheme);
    for (const QPalette::ColorRole role : { QPalette::Window, QPalette::Button, QPalette::ButtonText }) {
        QTRY_COMPARE(button.palette().color(role), expected.color(role));
    }
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), expected.color(QPalette::ToolTipBase));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), expected.color(QPalette::ToolTipText));
}

} // namespace

class AppearanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::prepareApplication(); }

    // A layout of a widget that sets no spacing of its own, a column or a row, stands its items
    // the default spacing apart.
    void layoutsWithoutASpacingTakeTheDefault()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *first = new QPushButton(u"One"_s);
        auto *second = new QPushButton(u"Two"_s);
        column->addWidget(first);
        column->addWidget(second);
        QWidget row;
        auto *line = new QHBoxLayout(&row);
        auto *left = new QPushButton(u"Left"_s);
        auto *right = new QPushButton(u"Right"_s);
        line->addWidget(left);
        line->addWidget(right);
        window.show();
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowExposed(&row));
        QCOMPARE(gapBetween(*first, *second, Qt::Vertical), Theme::defaultSpacing);
        QCOMPARE(gapBetween(*left, *right, Qt::Horizontal), Theme::defaultSpacing);
    }

    void controlsFollowTheChoice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("darkDesktop");
        QTest::addColumn<bool>("drawnDark");
        QTest::newRow("dark on a light desktop") << u"dark"_s << false << true;
        QTest::newRow("light on a dark desktop") << u"light"_s << true << false;
        QTest::newRow("system on a dark desktop") << u"system"_s << true << true;
        QTest::newRow("system on a light desktop") << u"system"_s << false << false;
    }

    void controlsFollowTheChoice()
    {
        QFETCH(QString, choice);
        QFETCH(bool, darkDesktop);
        QFETCH(bool, drawnDark);
        const ColorScheme drawn = drawnDark ? ColorScheme::dark : ColorScheme::light;
        FixedDesktop preference;
        preference.set(darkDesktop ? ColorScheme::dark : ColorScheme::light);
        Appearance appearance(preference);
        // Shown first in the other scheme, as when the user switches with the window open.
        appearance.setChoice(drawn == ColorScheme::dark ? u"light"_s : u"dark"_s);
        QWidget window;
        auto *button = new QPushButton(u"Check for Updates…"_s, &window);
        (new QVBoxLayout(&window))->addWidget(button);
        window.show();
        QToolTip::showText(button->mapToGlobal(QPoint(4, 4)), u"Look for a newer version"_s, button);

        appearance.setChoice(choice);
        verifyDrawnIn(*button, drawn);
        QToolTip::hideText();
    }

    void theDesktopsSchemeIsFollowedUnderSystem()
    {
        FixedDesktop preference;
        Appearance appearance(preference);
        appearance.setChoice(u"system"_s);
        QPushButton button(u"Cancel"_s);
        preference.set(ColorScheme::dark);
        verifyDrawnIn(button, ColorScheme::dark);
        preference.set(ColorScheme::light);
        verifyDrawnIn(button, ColorScheme::light);
        // A choice of its own ignores the desktop.
        appearance.setChoice(u"dark"_s);
        preference.set(ColorScheme::light);
        verifyDrawnIn(button, ColorScheme::dark);
    }

    void controlsAreSetInTheViewsFace()
    {
        const QFont face
            = Theme::font(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
        QPushButton button(u"Choose…"_s);
        QCOMPARE(QFontInfo(button.font()).family(), QFontInfo(face).family());
        QCOMPARE(button.font().pixelSize(), face.pixelSize());
        QCOMPARE(QFontInfo(QToolTip::font()).family(), QFontInfo(face).family());
    }

    // X11 takes a window's icon, each of its sizes drawn at the screen's scale, in one request:
    // at the scales desktops run at it fits the most an X server takes (4194303 words of four
    // bytes), or Qt leaves every window without one.
    void theWindowIconFitsOneX11Request_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
        QTest::newRow("3x") << 3.0;
    }

    void theWindowIconFitsOneX11Request()
    {
        QFETCH(double, scale);
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.availableSizes().isEmpty());
        qint64 words = 0;
        for (const QSize &size : icon.availableSizes()) {
            const QPixmap picture = icon.pixmap(size, scale);
            QVERIFY(!picture.isNull());
            words += 2 + qint64(picture.width()) * picture.height();
        }
        QVERIFY2(words <= 4194303, qPrintable(QString::number(words)));
    }

    void iconsComeFromAnInstalledTheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("generic application") << u"application-x-executable"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("downloads folder") << u"folder-download"_s;
        QTest::newRow("text document") << u"text-x-generic"_s;
    }

    void iconsComeFromAnInstalledTheme()
    {
        QFETCH(QString, name);
        QCOMPARE(QIcon::themeName(), u"Adwaita"_s);
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(QIcon::themeSearchPaths().join(u", "_s)));
        QVERIFY(!QIcon::fromTheme(name).pixmap(48, 48).isNull());
        QVERIFY(!QApplication::windowIcon().isNull());
        // The program's own lookup finds it too, drawn sharp at twice the size.
        const QIcon icon = IconTheme::icon(name);
        QVERIFY(!icon.pixmap(48, 48).isNull());
        QCOMPARE(icon.pixmap(QSize(48, 48), 2.0).width(), 96);
    }

    // A theme's index or cache in the user's icon folders that is not a regular file leaves that
    // folder out, so that neither the start nor Qt's own theme loader waits on it.
    void hostileThemeFilesLeaveTheirFolderOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("hicolor's index") << u"hicolor/index.theme"_s;
        QTest::newRow("Adwaita's index") << u"Adwaita/index.theme"_s;
        QTest::newRow("hicolor's cache") << u"hicolor/icon-theme.cache"_s;
    }

    void hostileThemeFilesLeaveTheirFolderOut()
    {
        QFETCH(QString, file);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString icons = data.filePath(u"icons"_s);
        const QString fifo = icons + u'/' + file;
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifo, fifo));
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const auto restore = qScopeGuard([&before] {
            if (before.isEmpty()) {
                qunsetenv("XDG_DATA_HOME");
            } else {
                qputenv("XDG_DATA_HOME", before);
            }
        });

        // As at start, the user's folder is looked in first.
        QIcon::setThemeSearchPaths({});
        const FifoWatchdog watchdog({ fifo }, std::chrono::seconds(5));
        Appearance::prepareApplication();
        // Asked of every theme of the chain, as Qt's own controls may ask.
        QVERIFY(!QIcon::hasThemeIcon(u"halvorn-no-such-icon"_s));
        QVERIFY(!QIcon::fromTheme(u"folder"_s).pixmap(48, 48).isNull());
        QVERIFY2(!watchdog.fired(), "the start waited on a FIFO");
        QVERIFY(!QIcon::themeSearchPaths().contains(icons));
    }

    // The library's folders show folders, each as desktops show it, whether or not it exists yet.
    void theLibrarysFoldersShowFolders()
    {
        const QList<LibraryEntry> folders = LibraryEntry::folders();
        QCOMPARE(folders.size(), 9);
        for (const LibraryEntry &entry : folders.first(8)) {
            QVERIFY(entry.icon);
            const QString name = entry.icon->name();
            QVERIFY2(name.startsWith(u"folder"_s) || name.startsWith(u"user-"_s),
                     qPrintable(entry.title + u": "_s + name));
        }
    }
};

QTEST_MAIN(AppearanceTest)
#include "AppearanceTest.moc"
