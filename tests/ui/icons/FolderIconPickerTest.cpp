#include "ui/icons/FolderIconPicker.h"

#include "model/dock/PressMotion.h"
#include "services/icons/CustomizedFolderStore.h"
#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "services/icons/FolderIconModel.h"
#include "support/AnsweringFilePicker.h"
#include "support/Contrast.h"
#include "support/FifoWatchdog.h"
#include "support/Files.h"
#include "support/FolderShapeTheme.h"
#include "support/HostileFiles.h"
#include "support/InkColumns.h"
#include "support/ManualClock.h"
#include "support/MemoryFolderIconSetter.h"
#include "support/PaintRecorder.h"
#include "support/Pictures.h"
#include "ui/icons/FolderChangedList.h"
#include "ui/icons/FolderIconGrid.h"
#include "ui/icons/FolderIconSidebar.h"
#include "ui/icons/FolderIconTargetCard.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/theme/DividerLine.h"
#include "ui/theme/ThemeColor.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cmath>
#include <qcoro/qcorosignal.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Lets a held setter answer.
class FolderIconRelease : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Resumes a set() that is already waiting; emitted before the wait begins, it is lost, because
    // a signal is not remembered.
    void released();
};

namespace {

// The cover is the id of an icon in the same catalog. The subtitle, symbol and colour are the same
// for each category, since the tests here do not look at them.
QJsonObject category(const QString &id, const QString &name, const QString &cover)
{
    return { { u"id"_s, id },
             { u"name"_s, name },
             { u"subtitle"_s, QString() },
             { u"symbol"_s, u"star"_s },
             { u"color"_s, u"#FF9500"_s },
             { u"cover"_s, cover } };
}

// Holds only what the icons here have in common; rendering, digest and creator are inserted by the
// caller for the icons that need them.
QJsonObject icon(const QString &id, const QString &name, const QString &categoryId, const QString &file)
{
    return { { u"id"_s, id },
             { u"name"_s, name },
             { u"category"_s, categoryId },
             { u"tags"_s, QJsonArray() },
             { u"collection"_s, u"Halvorn"_s },
             { u"file"_s, file } };
}

// Sunset is drawn into the folder shape, Ocean is fetched on demand and not downloaded, Star has
// a creator.
QByteArray smallLibrary()
{
    QJsonObject sunset = icon(u"sunset"_s, u"Sunset"_s, u"warm"_s, u"Posters/sunset.png"_s);
    sunset.insert(u"rendering"_s, u"folder"_s);
    QJsonObject ocean = icon(u"ocean"_s, u"Ocean"_s, u"cool"_s, u"Posters/ocean.webp"_s);
    // Window writes no picture for this icon, so applying it ends in the sentence about a missing
    // download.
    ocean.insert(u"digest"_s, QString(64, u'a'));
    QJsonObject star = icon(u"star"_s, u"Star"_s, u"badges"_s, u"Icons/star.png"_s);
    star.insert(u"creator"_s, u"Ada"_s);
    // The tests rely on the order of the icons: entries().first() is Sunset, at(1) is Ocean and
    // last() is Star. The order of the categories likewise makes Badges the fourth sidebar row,
    // after the row for all icons.
    const QJsonObject catalog { { u"version"_s, 1 },
                                { u"categories"_s,
                                  QJsonArray { category(u"warm"_s, u"Warm"_s, u"sunset"_s),
                                               category(u"cool"_s, u"Cool"_s, u"ocean"_s),
                                               category(u"badges"_s, u"Badges"_s, u"star"_s) } },
                                { u"icons"_s, QJsonArray { sunset, ocean, star } } };
    return QJsonDocument(catalog).toJson();
}

// Makes icons icon-0 to icon-(count - 1) in one category, all sharing one picture file, so that
// the size of the catalog is the only thing that grows. The cover names icon-0, so count has to be
// at least 1.
QByteArray largeLibrary(int count)
{
    QJsonArray icons;
    for (int index = 0; index < count; ++index) {
        icons.append(icon(u"icon-"_s + QString::number(index), u"Icon "_s + QString::number(index), u"all"_s,
                          u"Icons/star.png"_s));
    }
    const QJsonObject catalog { { u"version"_s, 1 },
                                { u"categories"_s,
                                  QJsonArray { category(u"all"_s, u"All of them"_s, u"icon-0"_s) } },
                                { u"icons"_s, icons } };
    return QJsonDocument(catalog).toJson();
}

// A desktop of memory that, while held, answers only once released.
class HeldFolderIconSetter : public MemoryFolderIconSetter
{
public:
    // Read once, when set() starts. Clearing it does not free a call that already waits; only the
    // signal does.
    bool holding = false;
    // A plain signal: awaiting one that carries Qt's private tag passes a null reference for it.
    FolderIconRelease release;

    // The arguments are taken by value because the coroutine can be suspended after its caller's
    // own strings are gone. The base class records the call only after the wait, so a held call
    // does not show in calls or icons yet.
    QCoro::Task<Outcome> set(QString folder, std::optional<QString> icon) override
    {
        if (holding) {
            co_await qCoro(&release, &FolderIconRelease::released);
        }
        co_return co_await MemoryFolderIconSetter::set(std::move(folder), std::move(icon));
    }
};

// The window and everything it works with, in a temporary folder.
struct Window
{
    // Declared first and so destroyed last: the files stay in place until the objects that work
    // with them are gone. The members below follow the same rule, each standing after those it is
    // built from.
    QTemporaryDir folder;
    ManualClock clock;
    QNetworkAccessManager network;
    std::unique_ptr<FolderIconDelivery> delivery;
    std::unique_ptr<FolderArtwork> artwork;
    HeldFolderIconSetter setter;
    AnsweringFilePicker files;
    std::unique_ptr<FolderIconModel> model;
    std::unique_ptr<FolderIconPicker> picker;

    // The data folder's name: a long one makes the sentences that name it long.
    QString dataName = u"data"_s;

    // Without a library no catalog or picture is written. The record is the text of the list of
    // changed folders, and hostile puts something else at that list's path. A test gives one or
    // the other, or neither.
    explicit Window(const std::optional<QByteArray> &library = smallLibrary(), const QByteArray &record = {},
                    std::optional<HostileFiles::Kind> hostile = std::nullopt,
                    const QString &dataName = u"data"_s)
        : dataName(dataName)
    {
        const QString libraryFolder = folder.filePath(u"FolderIcons"_s);
        // The files have to lie in place before the model is built below, because the model reads
        // the catalog and starts reading the list without being asked.
        if (library) {
            writeFile(libraryFolder + u"/catalog.json"_s, *library);
            writeFile(libraryFolder + u"/Posters/sunset.png"_s,
                      Pictures::png(Pictures::solid(64, 64, Qt::red)));
            writeFile(libraryFolder + u"/Icons/star.png"_s, Pictures::png(Pictures::solid(64, 64, Qt::blue)));
        }
        // An empty record writes nothing, and then the data folder does not exist either.
        // notDownloadedTouchesNothing relies on that to see that the model created nothing.
        if (!record.isEmpty()) {
            writeFile(dataFolder() + u"/customized-folders.json"_s, record);
        }
        if (hostile) {
            HostileFiles::make(*hostile, dataFolder() + u"/customized-folders.json"_s);
        }
        // The server is this computer itself, so a test that asks for a download sends nothing out
        // to the network.
        delivery = std::make_unique<FolderIconDelivery>(folder.filePath(u"cache"_s),
                                                        QUrl(u"https://127.0.0.1:9/"_s), clock, network);
        artwork = std::make_unique<FolderArtwork>(library ? libraryFolder : QString(), *delivery);
        model = std::make_unique<FolderIconModel>(FolderIconModel::Parts {
            dataFolder(), library ? libraryFolder : QString(), QString(), *artwork, setter, files });
        picker = std::make_unique<FolderIconPicker>(*model, *delivery, *artwork);
        // The expected colours orange and muted are resolved for the light scheme, so the window
        // has to start in it whatever the platform's palette is.
        picker->setPalette(Theme::palette(ColorScheme::light));
        picker->resize(980, 680);
    }
    ~Window()
    {
        // The picker goes first, so that it cannot start more work, then the pool is drained. Only
        // after that do the model, the artwork and the temporary folder go, so no task outlives
        // what it may be using.
        picker.reset();
        PanelWork::pool().waitForDone();
    }

    QString dataFolder() const { return folder.filePath(dataName); }
    // The canonical path is what the tests compare with the model's target, which matters where
    // the temporary folder is reached through a symbolic link. The folder is created first because
    // canonicalFilePath() is empty for a path that does not exist.
    QString makeFolder(const QString &name) const
    {
        QDir().mkpath(folder.filePath(u"home/"_s + name));
        return QFileInfo(folder.filePath(u"home/"_s + name)).canonicalFilePath();
    }
    FolderIconTargetCard &card() const { return *picker->targetCard(); }
    // Empty when the line is hidden, whatever text the label still holds. isVisibleTo() asks
    // whether it would show once the picker does, so tests that never show the window can use this
    // too.
    QString status() const
    {
        return card().statusLine()->isVisibleTo(picker.get()) ? card().statusLine()->text() : QString();
    }
    QColor statusColour() const { return card().statusLine()->palette().color(QPalette::WindowText); }
    // Null while the grid has not built a cell for the icon, either because it has not laid out
    // its rows yet or because the row is out of view. Tests therefore poll for the cell before
    // they use it.
    FolderIconCell *cell(const QString &id) const
    {
        for (FolderIconCell *cell : picker->grid()->cells()) {
            if (cell->entry().id == id) {
                return cell;
            }
        }
        return nullptr;
    }
    // Sends the enter event before the drop, the order in which a real drag reaches the card.
    // sendEvent() returns once the event is handled, so the data may live on the stack. The model
    // can take the folder up later, so callers poll for the target.
    void drop(const QList<QUrl> &urls) const
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&card(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&card(), &drop);
    }
};

// The status line is orange for a refusal, a failure or a missing library, and muted for an icon
// set or taken off.
const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(ColorScheme::light);
const QColor muted = ThemeColor::muted().resolve(ColorScheme::light);

} // namespace

// The folder icons window offscreen, over a small library in a temporary folder and a desktop of
// memory: choosing, dropping, applying and resetting as the window shows them.
class FolderIconPickerTest : public QObject
{
    Q_OBJECT

    // The icon theme whose folder the artwork is cut to.
    QTemporaryDir m_icons;

private Q_SLOTS:
    // Runs before the other tests, so the folder shape is known before the first artwork is cut to
    // it. The theme's folder is a member because it has to last for the whole run.
    void initTestCase() { QVERIFY(FolderShapeTheme::use(m_icons.path())); }

    // Follows one icon from drop to desktop: the target makes the Apply button appear, the
    // selection enables it, and success clears both and adds the folder to the sidebar's count and
    // to the model's list.
    void applyingNamesTheFolderAndClearsTheCard()
    {
        Window window;
        window.picker->show();
        const QString projects = window.makeFolder(u"Projects"_s);
        window.drop({ QUrl::fromLocalFile(projects) });
        QTRY_COMPARE(window.model->target(), std::optional(projects));
        QVERIFY(window.card().applyButton()->isVisibleTo(window.picker.get()));
        // A target alone is not enough: the button is there but stays disabled until an icon is
        // selected.
        QVERIFY(!window.card().applyButton()->isEnabled());

        QTRY_VERIFY(window.cell(u"sunset"_s));
        QTest::mouseClick(window.cell(u"sunset"_s), Qt::LeftButton);
        QVERIFY(window.cell(u"sunset"_s)->isChecked());
        QVERIFY(window.card().applyButton()->isEnabled());
        QTest::mouseClick(window.card().applyButton(), Qt::LeftButton);

        // The names stand between the Unicode marks for first strong isolate and pop directional
        // isolate, so a name written right to left cannot reorder the sentence around it. The
        // marks are part of the text and have to be expected here.
        QTRY_COMPARE(window.status(), u"“\u2068Projects\u2069” now uses \u2068Sunset\u2069."_s);
        QCOMPARE(window.statusColour(), muted);
        QCOMPARE(window.model->customized().size(), 1);
        QCOMPARE(window.model->customized().first().path, projects);
        QCOMPARE(window.model->customized().first().iconName, std::optional(u"Sunset"_s));
        // After a success the card is empty again. When the icon was set but could not be
        // recorded, both are kept; see unreadableListAppliesWithoutARecord.
        QVERIFY(!window.model->target() && !window.model->selected());
        QVERIFY(window.card().chooseButton()->isVisibleTo(window.picker.get()));
        QVERIFY(!window.cell(u"sunset"_s)->isChecked());
        QCOMPARE(window.picker->sidebar()->changedCaption()->text(), u"1 folder changed"_s);

        // The icon set is the composed picture, kept owner-only in the data folder.
        const QString icon = window.setter.icons.value(projects);
        QCOMPARE(QFileInfo(icon).path(), window.dataFolder() + u"/FolderIcons"_s);
        QVERIFY(!QImage(icon).isNull());
        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(icon).constData(), &info), 0);
        // The mask drops the bits for the kind of file and leaves the permissions; 0600 is read
        // and write for the owner and nothing for anyone else.
        QCOMPARE(info.st_mode & 0777, 0600u);

        // The second folder goes through the model instead of the card and uses Star, which is not
        // drawn into the folder shape. It moves the caption to the plural and shows that the
        // latest change is listed first.
        const QString music = window.makeFolder(u"Music"_s);
        window.model->choose(QUrl::fromLocalFile(music));
        window.model->setSelected(window.model->entries().last());
        window.model->apply();
        QTRY_COMPARE(window.picker->sidebar()->changedCaption()->text(), u"2 folders changed"_s);
        QCOMPARE(window.model->customized().first().path, music);
    }

    // The folder is renamed between applying and resetting, so this covers both what the row keeps
    // and where the reset goes.
    void resetFromTheSidebar()
    {
        Window window;
        window.picker->show();
        const QString projects = window.makeFolder(u"Projects"_s);
        window.model->choose(QUrl::fromLocalFile(projects));
        window.model->setSelected(window.model->entries().first());
        window.model->apply();
        QTRY_VERIFY(window.picker->sidebar()->changedSection()->isVisibleTo(window.picker.get()));
        // Renamed since: the line names it as it is now.
        QVERIFY(QDir().rename(projects, window.folder.filePath(u"home/Work"_s)));
        FolderChangedList &list = *window.picker->sidebar()->changedList();
        QCOMPARE(list.rowCount(), 1);
        // To a screen reader the row is the folder's name with a Reset action.
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(&list)->child(0);
        // The row still has the name recorded when the icon was set, although the folder is called
        // Work by now. Only the reset looks up where the folder lies today.
        QCOMPARE(row->text(QAccessible::Name), u"Projects"_s);
        QCOMPARE(row->actionInterface()->actionNames(), QStringList { u"Reset"_s });
        // A changed folder's row is its name and its button, with no tooltip.
        for (const QWidget *part : window.picker->sidebar()->changedSection()->findChildren<QWidget *>()) {
            QVERIFY2(part->toolTip().isEmpty(), qPrintable(part->toolTip()));
        }
        // A row has no button widget of its own, so the click goes to the list's viewport, at the
        // centre of the rectangle where the list draws Reset.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.partRect(0, FolderChangedList::reset).center());
        QTRY_COMPARE(window.status(), u"“\u2068Work\u2069” is back to its normal icon."_s);
        QCOMPARE(window.statusColour(), muted);
        QVERIFY(window.model->customized().isEmpty());
        // With no changed folder left the whole section is hidden, divider and caption included.
        QTRY_VERIFY(!window.picker->sidebar()->changedSection()->isVisibleTo(window.picker.get()));
        // The setter was called for the new path, not the recorded one, and with no icon, which is
        // how an icon is taken off.
        QCOMPARE(window.setter.calls.last().folder, window.folder.filePath(u"home/Work"_s));
        QVERIFY(!window.setter.calls.last().icon);
    }

    // The lines beside the sidebar and above its changed folders are the faint grey of the
    // settings window's divider, in either scheme.
    void theDividersFollowTheScheme_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    // Looks for the two lines in a picture of the window and compares them with the divider's
    // colour blended over the pane and over the sidebar. One icon is applied first, because the
    // section with the horizontal line is hidden while no folder is changed.
    void theDividersFollowTheScheme()
    {
        QFETCH(ColorScheme, scheme);
        Window window;
        // Replaces the light palette that Window sets, before anything is shown.
        window.picker->setPalette(Theme::palette(scheme));
        window.picker->show();
        window.model->choose(QUrl::fromLocalFile(window.makeFolder(u"Projects"_s)));
        window.model->setSelected(window.model->entries().first());
        window.model->apply();
        FolderIconSidebar &sidebar = *window.picker->sidebar();
        QTRY_VERIFY(sidebar.changedSection()->isVisibleTo(window.picker.get()));
        const QImage picture = window.picker->grab().toImage();
        // The picture is in device pixels and the widgets' geometry in logical points, so each
        // position is multiplied by this ratio before a pixel is read.
        const double ratio = picture.devicePixelRatio();

        // The line is the pixel that differs most from what lies behind it, between two parts.
        const auto lineBetween = [&](QPoint from, QPoint to, const QColor &behind) {
            // Starts from the background itself. If no line is drawn the background comes back,
            // and the comparison with the blended colour is then expected to fail.
            QColor line = behind;
            // The comparisons turn into steps of 0 or 1, so the walk goes right or down along one
            // axis, and the end point is not read. The end has to lie to the right of or below the
            // start, or the loop would never meet it.
            for (QPoint at = from; at != to; at += QPoint(from.x() != to.x(), from.y() != to.y())) {
                const QColor pixel = picture.pixelColor(at * ratio);
                if (contrastRatio(pixel, behind) > contrastRatio(line, behind)) {
                    line = pixel;
                }
            }
            return line;
        };
        // The divider's colour is translucent, so the pixel expected is ink * alpha + background *
        // (1 - alpha) in each channel. Black at an alpha of 0.1 over white, for example, gives 0 *
        // 0.1 + 1 * 0.9 = 0.9.
        const auto over = [&](const QColor &behind) {
            const QColor ink = DividerLine::color().resolve(scheme);
            const double alpha = ink.alphaF();
            return QColor::fromRgbF(float(ink.redF() * alpha + behind.redF() * (1 - alpha)),
                                    float(ink.greenF() * alpha + behind.greenF() * (1 - alpha)),
                                    float(ink.blueF() * alpha + behind.blueF() * (1 - alpha)));
        };
        // Allows 2 steps of 255 in each channel for the rounding when colours are blended into 8
        // bits.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                && std::abs(a.blue() - b.blue()) <= 2;
        };

        const QColor pane = ThemeColor::settingsBackground().resolve(scheme);
        const int middle = window.picker->height() / 2;
        // QRect::right() is the last column inside the sidebar, so right() + 1 is the first one
        // past it. The five columns from there are searched halfway down the window.
        const QColor vertical = lineBetween(QPoint(sidebar.geometry().right() + 1, middle),
                                            QPoint(sidebar.geometry().right() + 6, middle), pane);
        QVERIFY2(near(vertical, over(pane)), qPrintable(vertical.name()));

        const QColor side = ThemeColor::settingsSidebar().resolve(scheme);
        // The walk starts 20 points in from the section's left edge, at its top, and stops just
        // above the caption, so that the caption's letters cannot be taken for the line.
        const QPoint section = sidebar.changedSection()->mapTo(window.picker.get(), QPoint(20, 0));
        const int caption = sidebar.changedCaption()->mapTo(window.picker.get(), QPoint()).y();
        const QColor horizontal = lineBetween(section, QPoint(section.x(), caption), side);
        QVERIFY2(near(horizontal, over(side)), qPrintable(horizontal.name()));
    }

    // The changed folders' divider keeps 6 points on each side, and the sidebar's 4 between
    // its items: the caption starts 10 below the line, the list 4 below the caption.
    void theChangedSectionIsSpaced()
    {
        Window window;
        window.picker->resize(980, 900);
        window.picker->show();
        window.model->choose(QUrl::fromLocalFile(window.makeFolder(u"Projects"_s)));
        window.model->setSelected(window.model->entries().first());
        window.model->apply();
        FolderIconSidebar &sidebar = *window.picker->sidebar();
        QTRY_VERIFY(sidebar.changedSection()->isVisibleTo(window.picker.get()));
        QWidget *section = sidebar.changedSection();
        // The section's first widget is its divider.
        const QWidget *line = nullptr;
        // Layout items that are not widgets, such as spacers, return null from widget() and are
        // passed over until the first real one.
        for (int index = 0; !line && index < section->layout()->count(); ++index) {
            line = section->layout()->itemAt(index)->widget();
        }
        QVERIFY(line);
        QCOMPARE(line->y(), 6);
        const QLabel *caption = sidebar.changedCaption();
        const QWidget *list = sidebar.changedList();
        // The 10 points are the divider's own 6 below it and the sidebar's 4 between items. y() +
        // height() is the first row past a widget, so the differences are exactly the empty rows
        // between the two.
        QCOMPARE(caption->y() - (line->y() + line->height()), 10);
        QCOMPARE(list->y() - (caption->y() + caption->height()), 4);
    }

    // The changed folders' caption and "Reset" buttons take the muted colour of the scheme the
    // window turns to, not keep the one they were made in.
    void theChangedFoldersFollowASchemeChange()
    {
        // The row and caption are made in the light scheme and the palette is changed only
        // afterwards, so a colour stored when they were built would show up here.
        Window window;
        window.picker->setPalette(Theme::palette(ColorScheme::light));
        window.picker->show();
        window.model->choose(QUrl::fromLocalFile(window.makeFolder(u"Projects"_s)));
        window.model->setSelected(window.model->entries().first());
        window.model->apply();
        FolderIconSidebar &sidebar = *window.picker->sidebar();
        QTRY_VERIFY(sidebar.changedSection()->isVisibleTo(window.picker.get()));

        window.picker->setPalette(Theme::palette(ColorScheme::dark));
        // Hides the constant of the same name, which is resolved for the light scheme.
        const QColor muted = ThemeColor::muted().resolve(ColorScheme::dark);
        QCOMPARE(sidebar.changedCaption()->palette().color(QPalette::WindowText), muted);
        FolderChangedList &list = *sidebar.changedList();
        QTRY_VERIFY(list.isVisible() && list.rowCount() == 1);
        // The list paints only rows in view, so the row has to be inside the viewport before it is
        // recorded, or there would be no Reset to find.
        QTRY_VERIFY(list.viewport()->rect().contains(list.rowRect(0)));
        PaintRecorder recorder(list.viewport()->size());
        list.viewport()->render(&recorder);
        // The buttons are painted and not widgets, so their colour can only be learnt from the
        // recorded text. The check for cend() comes before the mark is used.
        const auto reset
            = std::find_if(recorder.marks().cbegin(), recorder.marks().cend(),
                           [](const PaintRecorder::Mark &mark) { return mark.text == u"Reset"_s; });
        QVERIFY(reset != recorder.marks().cend());
        QCOMPARE(reset->color, muted);
    }

    // The search field's glass is drawn for its 13-point text and kept 6 points from it.
    void theSearchGlassSitsBesideTheField()
    {
        // Paints only the box that holds the field, finds the leftmost and rightmost ink of the
        // glass, and works back from these to the edges of the square the glass is centred in.
        Window window;
        window.picker->show();
        QLineEdit &field = *window.picker->searchField();
        QWidget &box = *field.parentWidget();
        // Twice the size, so that one image pixel is half a point; the widget's coordinates below
        // are doubled to match.
        QImage image(box.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        // The box's own drawing only: its wash and the glass.
        box.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Both start outside the image on the wrong side, so the first inked pixel replaces them.
        // A right that is still -1 means that nothing was drawn.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            // Only the columns left of the text field are searched, and only pixels of clear
            // opacity count, so that the faint wash of the box is not taken for the glass.
            for (int x = 0; x < 2 * field.x(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(right >= 0, "The glass was not drawn.");
        // The glass is centred in its square box, which starts 12 points in: the box ends as far
        // past the ink's centre as it starts before it.
        const double boxRight = 12 + 2 * ((left + right + 1) / 4.0 - 12);
        // The ink may start a little inside its square, up to 3 points, because a symbol does not
        // have to fill the box it is centred in.
        QVERIFY2(std::abs(left / 2.0 - 12) <= 3, qPrintable(u"The glass starts at %1."_s.arg(left / 2.0)));
        // Half of (left + right + 1) is the ink's middle in pixels, and half again makes it
        // points. Ink from pixel 28 to 51 has its middle at 80 / 4 = 20, so the square ends at 12
        // + 2 * (20 - 12) = 28, and a field at 34 leaves a gap of 6.
        const double gap = field.x() - boxRight;
        QVERIFY2(std::abs(gap - 6) <= 1.2, qPrintable(u"%1 between the glass and the field"_s.arg(gap)));
    }

    // Resetting keeps the target and the selection, unlike applying, so the selected icon can be
    // applied right afterwards. The folder had no icon set here, and the reset still reports
    // success.
    void resetTargetKeepsTheCard()
    {
        Window window;
        const QString projects = window.makeFolder(u"Projects"_s);
        window.model->choose(QUrl::fromLocalFile(projects));
        window.model->setSelected(window.model->entries().first());
        QTest::mouseClick(window.card().resetButton(), Qt::LeftButton);
        QTRY_COMPARE(window.status(), u"“\u2068Projects\u2069” is back to its normal icon."_s);
        QCOMPARE(window.model->target(), std::optional(projects));
        QVERIFY(window.model->selected());
        QVERIFY(window.card().applyButton()->isEnabled());
    }

    void theCardShowsTheFoldersOwnIcon()
    {
        Window window;
        const QString projects = window.makeFolder(u"Projects"_s);
        const QString icon = window.folder.filePath(u"icon.png"_s);
        QVERIFY(writeFile(icon, Pictures::png(Pictures::solid(88, 88, Qt::green))));
        // Put straight into the desktop's memory, as an icon set by some other program would be:
        // the model has no record of it, and the card still has to show it.
        window.setter.icons.insert(projects, icon);
        window.model->choose(QUrl::fromLocalFile(projects));
        // The picture is a single colour, so one pixel tells it from the theme's folder, however
        // it was scaled for the card.
        QTRY_COMPARE(window.card().folderIcon()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
        // Back to its normal icon: the theme's folder again.
        window.model->resetTarget();
        QTRY_VERIFY(window.card().folderIcon()->pixmap().toImage().pixelColor(10, 10) != QColor(Qt::green));
    }

    // Whatever a folder's settings name as its icon, choosing the folder never holds the window:
    // the card keeps the theme's folder, and the next folder chosen shows its own icon.
    void aHostileFolderIconNeverHoldsTheWindow_data() { HostileFiles::addRows(); }
    // Each row puts another kind of troublesome file at the path the first folder names as its
    // icon. The second folder names a good picture, which shows that the first has not blocked the
    // reading of later icons.
    void aHostileFolderIconNeverHoldsTheWindow()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        Window window;
        const QString projects = window.makeFolder(u"Projects"_s);
        const QString named = window.folder.filePath(u"named.png"_s);
        QVERIFY(HostileFiles::make(*hostile, named));
        window.setter.icons.insert(projects, named);
        const QString photos = window.makeFolder(u"Photos"_s);
        const QString icon = window.folder.filePath(u"icon.png"_s);
        QVERIFY(writeFile(icon, Pictures::png(Pictures::solid(88, 88, Qt::green))));
        window.setter.icons.insert(photos, icon);

        // Set up before the folder is chosen, so that it covers the whole time in which the named
        // file might be opened. It is asked at the end, to tell a wait on a FIFO from a pass that
        // merely came late.
        const FifoWatchdog watchdog({ named }, std::chrono::seconds(5));
        window.model->choose(QUrl::fromLocalFile(projects));
        // A fixed wait, because the check below holds from the start and polling would end at
        // once. It gives a wrongly loaded picture time to reach the card.
        QTest::qWait(300);
        QVERIFY(window.card().folderIcon()->pixmap().toImage().pixelColor(10, 10) != QColor(Qt::green));
        window.model->choose(QUrl::fromLocalFile(photos));
        QTRY_COMPARE(window.card().folderIcon()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
        QVERIFY2(!watchdog.fired(), "the window waited on a FIFO");
    }

    // An icon whose picture is not on disk is refused before the setter is called, and the target
    // and the selection stay so that the user can try again.
    void notDownloadedTouchesNothing()
    {
        Window window;
        const QString projects = window.makeFolder(u"Projects"_s);
        window.model->choose(QUrl::fromLocalFile(projects));
        window.model->setSelected(window.model->entries().at(1));
        QCOMPARE(window.model->selected()->id, u"ocean"_s);
        window.model->apply();
        QTRY_COMPARE(window.status(), u"This folder icon hasn't been downloaded yet."_s);
        QCOMPARE(window.statusColour(), orange);
        QVERIFY(window.setter.calls.isEmpty());
        QCOMPARE(window.model->target(), std::optional(projects));
        QVERIFY(window.model->selected());
        // Window created no data folder, so its absence shows that neither a composed picture nor
        // a record was written.
        QVERIFY(!QFileInfo::exists(window.dataFolder()));
    }

    // The icon is set all the same; only its record is missing, and the card keeps the folder so
    // that Reset to Default can still take the icon off.
    void unreadableListAppliesWithoutARecord()
    {
        // The record is sound JSON with a version the store does not accept. It has to be treated
        // as unreadable and kept, not replaced by a new list.
        Window window(smallLibrary(), "{\"version\": 2, \"folders\": []}");
        QTRY_VERIFY(window.status().startsWith(
            u"The list of customized folders couldn't be read. It has been kept at "_s));
        QCOMPARE(window.statusColour(), orange);
        // The catalog is read separately from the list, so the icons can still be chosen.
        QVERIFY(window.model->catalog());
        const QString projects = window.makeFolder(u"Projects"_s);
        window.model->choose(QUrl::fromLocalFile(projects));
        window.model->setSelected(window.model->entries().first());
        window.model->apply();
        QTRY_COMPARE(window.status(), u"The list of customized folders needs repair. It has been kept."_s);
        QCOMPARE(window.statusColour(), orange);
        // One call in all: the icon stays set although it could not be recorded, and is not taken
        // off again.
        QCOMPARE(window.setter.calls.size(), 1);
        QVERIFY(window.setter.icons.contains(projects));
        QCOMPARE(window.model->target(), std::optional(projects));
        QVERIFY(window.model->selected());
        QVERIFY(window.model->customized().isEmpty());
        // The file still has the very bytes it started with, so nothing was written over it, in
        // spite of the icon applied since.
        QCOMPARE(readFile(window.dataFolder() + u"/customized-folders.json"_s),
                 "{\"version\": 2, \"folders\": []}");
        window.model->resetTarget();
        QTRY_COMPARE(window.status(), u"“\u2068Projects\u2069” is back to its normal icon."_s);
        QVERIFY(!window.setter.icons.contains(projects));
    }

    // A sentence longer than the card goes on over more lines under it, pushing the search field
    // down, and comes back to one line's room when it goes; a changed folder's long name ends in
    // an ellipsis inside the sidebar instead of being cut off.
    void longTextsWrapOrElide()
    {
        // Three times 50 characters less the last space are 149, which fits the 255 bytes that
        // common file systems allow for one name. The first 120, used further down as a folder's
        // name, end after a whole word, so no space is left at the end.
        const QString longName
            = u"kept by the dock for the folders given new icons, "_s.repeated(3).trimmed();
        Window window(smallLibrary(), "{\"version\": 2, \"folders\": []}", std::nullopt, longName);
        // The smallest window leaves the sentence the least width, which makes sure it has to
        // wrap.
        window.picker->resize(FolderIconPicker::minimumWidth, FolderIconPicker::minimumHeight);
        window.picker->show();
        // The list is read off the main thread: its sentence comes once the read is done.
        QTRY_VERIFY(window.status().endsWith(longName + u"/customized-folders.json\u2069."_s));
        const QLabel &status = *window.card().statusLine();
        QWidget &searchBox = *window.picker->searchField()->parentWidget();
        // The bottom is the first row past the widget and the top is its first row, both in the
        // picker's coordinates, so bottom <= top allows two widgets to touch but not to overlap.
        const auto bottomOf = [&](const QWidget &widget) {
            return widget.mapTo(window.picker.get(), QPoint(0, widget.height())).y();
        };
        const auto topOf
            = [&](const QWidget &widget) { return widget.mapTo(window.picker.get(), QPoint()).y(); };
        const int oneLine = status.fontMetrics().height();
        QTRY_VERIFY(status.height() >= 2 * oneLine);
        QVERIFY(status.wordWrap());
        // The label has exactly the height its text needs at this width: no line is cut off and no
        // empty room is left below.
        QCOMPARE(status.height(), status.heightForWidth(status.width()));
        QVERIFY(status.width() < window.card().width());
        QTRY_VERIFY2(bottomOf(status) <= topOf(searchBox),
                     qPrintable(u"%1 over %2"_s.arg(bottomOf(status)).arg(topOf(searchBox))));
        // Kept to compare with the position after the short sentence, when the field has to have
        // moved up again.
        const int searchWithLongStatus = topOf(searchBox);

        window.model->choose(QUrl::fromLocalFile(window.makeFolder(u"Projects"_s)));
        window.model->setSelected(window.model->entries().first());
        window.model->apply();
        QTRY_COMPARE(window.status(), u"The list of customized folders needs repair. It has been kept."_s);
        QTRY_VERIFY(topOf(searchBox) < searchWithLongStatus);
        QCOMPARE(status.height(), oneLine);
        QVERIFY(bottomOf(status) <= topOf(searchBox));

        // A second window with no damaged list, because in the first one the applied folder is not
        // recorded and the sidebar would have no row to look at.
        Window changed;
        changed.picker->resize(FolderIconPicker::minimumWidth, FolderIconPicker::minimumHeight);
        changed.picker->show();
        const QString folder = changed.makeFolder(longName.left(120));
        changed.model->choose(QUrl::fromLocalFile(folder));
        // The card's name of the long folder ends in "…" before the buttons, not under them.
        QLabel &cardName = *changed.card().folderName();
        // text() is still the full name; it is shortened only when it is painted, which is why the
        // ellipsis is looked for in the recorded drawing below.
        QTRY_COMPARE(cardName.text(), longName.left(120));
        // The card sets no tooltips: its buttons and names say what they are.
        for (const QWidget *part : changed.card().findChildren<QWidget *>()) {
            QVERIFY2(part->toolTip().isEmpty(), qPrintable(part->toolTip()));
        }
        const QPushButton &reset = *changed.card().resetButton();
        // Both positions are taken in the card's coordinates. The point at cardName.width() is the
        // first column past the label, so it may equal the button's left edge.
        QTRY_VERIFY(cardName.mapTo(&changed.card(), QPoint(cardName.width(), 0)).x()
                    <= reset.mapTo(&changed.card(), QPoint()).x());
        {
            PaintRecorder cardRecorder(cardName.size());
            QPainter cardPainter(&cardRecorder);
            cardName.render(&cardPainter, QPoint(), QRegion(), QWidget::DrawChildren);
            cardPainter.end();
            QCOMPARE(cardRecorder.texts().size(), 1);
            QVERIFY2(cardRecorder.texts().first().endsWith(u'…'), qPrintable(cardRecorder.texts().first()));
            // Half a point is allowed because the width of a text is fractional, while the label's
            // is a whole number.
            QVERIFY(cardRecorder.marks().first().rect.right() <= cardName.width() + 0.5);
        }
        changed.picker->resize(980, 680);
        changed.model->setSelected(changed.model->entries().first());
        changed.model->apply();
        FolderChangedList &list = *changed.picker->sidebar()->changedList();
        QTRY_COMPARE(changed.model->customized().size(), 1);
        QTRY_COMPARE(list.rowCount(), 1);
        QTRY_VERIFY(list.viewport()->rect().contains(list.rowRect(0)));
        // A screen reader gets the whole name, even though the row draws it with an ellipsis.
        QCOMPARE(QAccessible::queryAccessibleInterface(&list)->child(0)->text(QAccessible::Name),
                 longName.left(120));
        const QRect name = list.partRect(0, FolderChangedList::name);
        PaintRecorder recorder(list.viewport()->size());
        QPainter painter(&recorder);
        list.viewport()->render(&painter);
        painter.end();
        // One row draws two texts, the name first and then Reset, so the first text and the first
        // mark are the name's.
        QCOMPARE(recorder.texts().size(), 2);
        QVERIFY2(recorder.texts().first().endsWith(u'…'), qPrintable(recorder.texts().first()));
        // QRect::right() is one less than the real edge, so 1.5 is that 1 and the same half point
        // as for the card's name.
        QVERIFY(recorder.marks().first().rect.right() <= name.right() + 1.5);
    }

    // The window opens at once whatever lies at the list's place and says the list cannot be
    // read; an icon applied meanwhile is set, only its record is missing.
    void hostileListNeverHoldsTheWindow_data() { HostileFiles::addRows(); }
    // Each row puts another kind of troublesome file where the list belongs. The window is shown
    // without waiting for the list, so a read that blocked the main thread would stop this test
    // before its first check.
    void hostileListNeverHoldsTheWindow()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        // The record is empty so that the hostile file is the only thing at the list's path.
        Window window(smallLibrary(), {}, hostile);
        window.picker->show();
        QTRY_COMPARE(window.status(),
                     u"The list of customized folders couldn't be read. It has been kept at \u2068"_s
                         + window.dataFolder() + u"/customized-folders.json\u2069."_s);
        QVERIFY(window.model->customized().isEmpty());
        window.model->choose(QUrl::fromLocalFile(window.makeFolder(u"Projects"_s)));
        window.model->setSelected(window.model->entries().first());
        window.model->apply();
        QTRY_COMPARE(window.status(), u"The list of customized folders needs repair. It has been kept."_s);
        // The icon was set exactly once, and the folder is still missing from the model's list
        // because it could not be recorded.
        QCOMPARE(window.setter.calls.size(), 1);
        QVERIFY(window.model->customized().isEmpty());
    }

    // 5,000 changed folders (1.5 MB of records): the sidebar builds no widget for a row and draws
    // only the rows in view; scrolled to its end it shows the oldest.
    void manyChangedFoldersBuildOnlyTheRowsInView()
    {
        // Each folder gets an id, a path and an inode number of its own, so no two records can be
        // taken for the same folder. The updated value rises with the index, which makes the last
        // one written the newest.
        QJsonArray folders;
        for (int index = 0; index < 5000; ++index) {
            folders.append(QJsonObject {
                { u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
                { u"path"_s,
                  u"/home/a/Projects/Client work, invoices and the quarterly figures %1"_s.arg(index) },
                { u"identity"_s, QJsonObject { { u"device"_s, 1 }, { u"inode"_s, 100 + index } } },
                { u"updated"_s, index } });
        }
        const QByteArray record
            = QJsonDocument(QJsonObject { { u"version"_s, 1 }, { u"folders"_s, folders } }).toJson();
        // Guards the test itself: with shorter records it would no longer exercise a long list.
        QVERIFY(record.size() > 1'000'000);
        Window window(smallLibrary(), record);
        window.picker->resize(980, 680);
        window.picker->show();
        FolderIconSidebar &sidebar = *window.picker->sidebar();
        QTRY_COMPARE(window.model->customized().size(), 5000);
        QCOMPARE(sidebar.changedCaption()->text(), u"5000 folders changed"_s);
        QVERIFY(sidebar.changedSection()->isVisibleTo(window.picker.get()));
        // The limit counts the widgets of the whole sidebar, category rows included. One widget
        // for each changed folder would exceed it by thousands.
        QVERIFY2(sidebar.findChildren<QWidget *>().size() < 40,
                 qPrintable(QString::number(sidebar.findChildren<QWidget *>().size())));

        FolderChangedList &list = *sidebar.changedList();
        QTRY_COMPARE(list.height(), FolderIconSidebar::changedHeight);
        // QRect::bottom() is the last row inside the rectangle, hence the 1. With row 0 ending at
        // y = 29 and row 1 starting at 32, 32 - 29 - 1 = 2 rows lie between them.
        QCOMPARE(list.rowRect(1).top() - list.rowRect(0).bottom() - 1, FolderChangedList::rowGap);
        // Paints the list as it is scrolled now and leaves out the Reset texts, so one name
        // remains for each row drawn.
        const auto drawnNames = [&] {
            PaintRecorder recorder(list.viewport()->size());
            list.viewport()->render(&recorder);
            QStringList names;
            for (const QString &text : recorder.texts()) {
                if (text != u"Reset"_s) {
                    names.append(text);
                }
            }
            return names;
        };
        const QStringList first = drawnNames();
        QVERIFY2(!first.isEmpty() && first.size() <= 10, qPrintable(first.join(u'|')));
        // The paths end in "Client work, invoices ...", so the drawn name is the last part of the
        // path, not the whole of it.
        QVERIFY(first.constFirst().startsWith(u"Client work"_s));
        list.scrollToBottom();
        QVERIFY(drawnNames().constLast().startsWith(u"Client work"_s));
        // Scrolled to the end, the last of the 5,000 rows finishes on the viewport's last line,
        // with no empty strip below it.
        QCOMPARE(list.rowRect(4999).bottom(), list.viewport()->height() - 1);
    }

    // Qt's shared pool busy (the raster engine splits a large fill over it and waits for the
    // parts; on one core it has a single thread): the list of changed folders is still read, so
    // a window painted meanwhile never waits behind the reading of a long list.
    void theChangedFoldersAreReadOutsideQtsSharedPool()
    {
        // Occupies each thread of the shared pool with a waiting task and then checks that the
        // list is read all the same. If the reading were queued on that pool, it could not start.
        QThreadPool &shared = *QThreadPool::globalInstance();
        const int threads = shared.maxThreadCount();
        QSemaphore started;
        QSemaphore gate;
        for (int thread = 0; thread < threads; ++thread) {
            shared.start([&] {
                started.release();
                // Bounded, so that a failure cannot hang the test.
                gate.tryAcquire(1, 20'000);
            });
        }
        // Waits until the tasks are really running. Without this a thread might still be free when
        // the window starts to read, and the test would prove nothing.
        started.acquire(threads);
        // Runs when QTRY_COMPARE leaves the function early, too. The tasks use the two semaphores
        // by reference, so they have to be released and finished before those are destroyed; the
        // guard stands after them and therefore goes first.
        const auto release = qScopeGuard([&] {
            gate.release(threads);
            shared.waitForDone();
        });
        const QByteArray record = R"({"version": 1, "folders": [{"id": "6F1C3C59-9E2A-4B8D-8D3E-2B4F6A7C9D10",
            "path": "/home/a/Projects", "identity": {"device": 1, "inode": 2}, "updated": 5}]})";
        Window window(smallLibrary(), record);
        // The polling gives up after Qt's default of 5 seconds, well before the 20 seconds the
        // tasks may hold the pool, so the list cannot arrive just because a thread came free.
        QTRY_COMPARE(window.model->customized().size(), 1);
    }

    // With no catalog the window still opens and says so at once: the status is compared without
    // polling, because it does not depend on a background read.
    void noLibrary()
    {
        const QByteArray record = R"({"version": 1, "folders": [{"id": "6F1C3C59-9E2A-4B8D-8D3E-2B4F6A7C9D10",
            "path": "/home/a/Projects", "identity": {"device": 1, "inode": 2}, "updated": 1}]})";
        Window window(std::nullopt, record);
        window.picker->show();
        QCOMPARE(window.status(), u"The folder icon library is missing from this build."_s);
        QCOMPARE(window.statusColour(), orange);
        QVERIFY(window.model->customized().isEmpty());
        // The one row left is the row for all icons; the others come from the catalog's
        // categories.
        QCOMPARE(window.picker->sidebar()->rows().size(), 1);
        QVERIFY(window.picker->grid()->cells().isEmpty());
        QCOMPARE(window.picker->searchField()->placeholderText(), u"Search 0 icons"_s);
    }

    void drops_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("a file")
            << true << u"That is a file. Drop a folder here, or add an image to use as an icon."_s;
        QTest::newRow("a web address") << false << u"Choose a folder on this computer."_s;
    }

    // Starts with a good target, so the refused drop can be seen to leave it alone. The file has
    // to exist, because the sentence about a file is meant for something that is there but is no
    // folder.
    void drops()
    {
        QFETCH(bool, file);
        QFETCH(QString, sentence);
        Window window;
        const QString projects = window.makeFolder(u"Projects"_s);
        const QString music = window.makeFolder(u"Music"_s);
        // Of two folders dropped together the first one is taken.
        window.drop({ QUrl::fromLocalFile(projects), QUrl::fromLocalFile(music) });
        QTRY_COMPARE(window.model->target(), std::optional(projects));
        const QString notes = window.folder.filePath(u"home/notes.txt"_s);
        QVERIFY(writeFile(notes, "x"));
        window.drop({ file ? QUrl::fromLocalFile(notes) : QUrl(u"https://example.com/Projects"_s) });
        QTRY_COMPARE(window.status(), sentence);
        QCOMPARE(window.statusColour(), orange);
        QCOMPARE(window.model->target(), std::optional(projects));
        // The highlight of the drag is gone after a refused drop as well.
        QVERIFY(!window.card().isDropTargeted());
        // A folder chosen afterwards clears the line.
        window.drop({ QUrl::fromLocalFile(music) });
        QTRY_COMPARE(window.model->target(), std::optional(music));
        QCOMPARE(window.status(), QString());
    }

    // Dropped while an icon is being set, a folder waits and then becomes the target under the
    // line that says how the icon went; a file is refused once the icon is set.
    void dropWhileApplying_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("a folder") << false << u"“\u2068Projects\u2069” now uses \u2068Sunset\u2069."_s;
        QTest::newRow("a picture")
            << true << u"That is a file. Drop a folder here, or add an image to use as an icon."_s;
    }

    // Holds the setter in the middle of an application, drops something, and looks at the target
    // and the status before and after the setter is released.
    void dropWhileApplying()
    {
        QFETCH(bool, file);
        QFETCH(QString, sentence);
        Window window;
        window.picker->show();
        const QString projects = window.makeFolder(u"Projects"_s);
        const QString music = window.makeFolder(u"Music"_s);
        const QString picture = window.folder.filePath(u"home/cover.png"_s);
        QVERIFY(writeFile(picture, Pictures::png(Pictures::solid(8, 8, Qt::green))));
        window.model->choose(QUrl::fromLocalFile(projects));
        window.model->setSelected(window.model->entries().first());
        // Set before apply(), because the setter looks at it only when the call starts.
        window.setter.holding = true;
        window.model->apply();
        // Makes sure that the drop below really falls into the time when the icon is being set.
        QVERIFY(window.model->isBusy());
        window.drop({ QUrl::fromLocalFile(file ? picture : music) });
        // The drop hands its folder on after the event; the model then still sets the icon.
        QCoreApplication::processEvents();
        QCOMPARE(window.model->target(), std::optional(projects));

        // The application is waiting by now, so the signal reaches it and it runs on to its end.
        Q_EMIT window.setter.release.released();
        QTRY_VERIFY(!window.model->isBusy());
        // Only the first folder has an icon: the dropped one became the target but nothing was
        // applied to it.
        QCOMPARE(window.setter.icons.keys(), QStringList { projects });
        // A dropped folder takes the place that the success has just cleared. A refused picture
        // leaves the card empty, since Projects was cleared as after any success.
        QCOMPARE(window.model->target(), file ? std::nullopt : std::optional(music));
        // For a folder the line still tells how the icon went, as the new target does not clear it
        // here. For a picture the refusal comes after the success and replaces it.
        QCOMPARE(window.status(), sentence);
        QCOMPARE(window.statusColour(), file ? orange : muted);
    }

    // The shortcut without a selection has to be silent: no message and no call to the setter.
    // With one it does what the Apply button does.
    void ctrlReturnNeedsASelection()
    {
        Window window;
        window.picker->show();
        window.picker->activateWindow();
        // The key press is meant for a window with the focus, so the test waits until it is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(window.picker.get()));
        const QString projects = window.makeFolder(u"Projects"_s);
        window.model->choose(QUrl::fromLocalFile(projects));
        QTest::keyClick(window.picker.get(), Qt::Key_Return, Qt::ControlModifier);
        // A fixed wait, because nothing is expected to happen and there is no change to poll for.
        QTest::qWait(50);
        QVERIFY(!window.model->message());
        QVERIFY(window.setter.calls.isEmpty());

        window.model->setSelected(window.model->entries().first());
        QTest::keyClick(window.picker.get(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(window.status(), u"“\u2068Projects\u2069” now uses \u2068Sunset\u2069."_s);
    }

    void chooseAsksForOneFolder()
    {
        Window window;
        const QString projects = window.makeFolder(u"Projects"_s);
        // The answer has to be set before the click. The target is compared without polling, so
        // the picker's answer and the choice are both over when the click returns.
        window.files.answer = { projects };
        QTest::mouseClick(window.card().chooseButton(), Qt::LeftButton);
        QCOMPARE(window.files.requests.size(), 1);
        QVERIFY(window.files.requests.first().directories && !window.files.requests.first().multiple);
        QCOMPARE(window.files.requests.first().prompt, u"Choose"_s);
        QCOMPARE(window.model->target(), std::optional(projects));
    }

    void searchAndCategories()
    {
        Window window;
        window.picker->show();
        QCOMPARE(window.picker->searchField()->placeholderText(), u"Search 3 icons"_s);
        const QList<FolderIconSidebarRow *> rows = window.picker->sidebar()->rows();
        // The row for all icons and the three categories. The count in the search field follows
        // the chosen row: 3 icons for all, 1 for Badges.
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows.first()->isChecked());
        QTest::mouseClick(rows.at(3), Qt::LeftButton);
        QCOMPARE(window.model->category(), std::optional(u"badges"_s));
        QVERIFY(rows.at(3)->isChecked() && !rows.first()->isChecked());
        QCOMPARE(window.picker->searchField()->placeholderText(), u"Search 1 icon"_s);
        QTRY_COMPARE(window.picker->grid()->cells().size(), 1);
        // The tooltip joins name and creator with a dash; an icon without a creator, such as
        // Sunset below, has its name alone.
        QCOMPARE(window.picker->grid()->cells().first()->toolTip(), u"Star — Ada"_s);

        // Back to all icons before the search, since Sunset is not among the badges. The
        // lower-case query also shows that the search ignores case.
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        QTest::keyClicks(window.picker->searchField(), u"sun"_s);
        QCOMPARE(window.model->query(), u"sun"_s);
        QTRY_COMPARE(window.picker->grid()->cells().size(), 1);
        QCOMPARE(window.picker->grid()->cells().first()->toolTip(), u"Sunset"_s);
    }

    // A cell pressed shrinks, eased, to 0.97 and its artwork with it; let go, it springs back
    // and is selected.
    void aPressedCellShrinksAndComesBack()
    {
        // Checks the scale at four moments: just after the press, at the end of the shrinking,
        // just after the release and back at rest.
        Window window;
        window.picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.picker.get()));
        QTRY_VERIFY(!window.picker->grid()->cells().isEmpty());
        FolderIconCell *cell = window.picker->grid()->cells().first();
        const QImage resting = cell->grab().toImage();
        QTest::mousePress(cell, Qt::LeftButton);
        // Still full size right after the press: the shrinking is animated from 1 and does not
        // jump to the pressed size.
        QCOMPARE(cell->pressScale(), 1.0);
        QTRY_COMPARE(cell->pressScale(), PressMotion::pressedScale);
        QVERIFY(cell->grab().toImage() != resting);
        QTest::mouseRelease(cell, Qt::LeftButton);
        // The way back is animated too, so the cell is still smaller at the moment of release.
        QVERIFY(cell->pressScale() < 1);
        QTRY_COMPARE(cell->pressScale(), 1.0);
        // A press and a release on the cell count as a click, so the animation does not get in the
        // way of selecting.
        QVERIFY(window.model->selected() && window.model->selected()->id == cell->entry().id);
    }

    // A cell is a centred stack 4 points apart: the artwork, the name and, for an icon that has
    // one, its creator. A cell without a creator is centred in its row beside one with a creator.
    void cellsStackArtworkNameAndCreator()
    {
        Window window;
        window.picker->show();
        QTRY_VERIFY(window.cell(u"star"_s) && window.cell(u"sunset"_s));
        FolderIconCell &star = *window.cell(u"star"_s);
        FolderIconCell &sunset = *window.cell(u"sunset"_s);
        // Equal centres with different heights mean that the shorter cell is centred in the row
        // instead of aligned to its top.
        QCOMPARE(star.geometry().center().y(), sunset.geometry().center().y());
        QVERIFY(sunset.height() < star.height());

        PaintRecorder recorder(star.size());
        QPainter painter(&recorder);
        // Children are left out, so the artwork's own view is not drawn and the recorded texts are
        // the cell's name and creator only, in the order they are painted.
        star.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        painter.end();
        QCOMPARE(recorder.texts(), (QStringList { u"Star"_s, u"Ada"_s }));
        const QRectF name = recorder.marks().at(0).rect;
        const QRectF creator = recorder.marks().at(1).rect;
        // QRect::bottom() is the last row inside the artwork, so 1 is added to get its edge. The
        // checks below allow one point, as the rectangles of the texts are fractional.
        const int artworkBottom = star.artworkView()->geometry().bottom() + 1;
        QVERIFY2(std::abs(name.top() - artworkBottom - 4) <= 1,
                 qPrintable(u"%1 below %2"_s.arg(name.top()).arg(artworkBottom)));
        QVERIFY2(std::abs(creator.top() - name.bottom() - 4) <= 1,
                 qPrintable(u"%1 below %2"_s.arg(creator.top()).arg(name.bottom())));
        QVERIFY(std::abs(name.center().x() - star.width() / 2.0) <= 1);
        QVERIFY(std::abs(creator.center().x() - star.width() / 2.0) <= 1);
    }

    // A cell is as wide as its label padded by 6 points, 96 points for the 84-point artwork over
    // a shorter name, centred in its column; the selection's fill is the cell. A name wider than
    // the artwork widens it up to its column.
    void aCellHugsItsLabel()
    {
        Window window;
        window.picker->show();
        QTRY_VERIFY(window.cell(u"star"_s) && window.cell(u"sunset"_s));
        FolderIconGrid &grid = *window.picker->grid();
        const int columns = grid.columns();
        // The gaps are taken off the viewport's width and the rest is shared out. With a width of
        // 700, 5 columns and gaps of 10, a column is (700 - 40) / 5 = 132 wide, and the middle of
        // the third is 2 * 142 + 66 = 350.
        const int column = (grid.viewport()->width() - (columns - 1) * FolderIconGrid::spacing) / columns;
        FolderIconCell &star = *window.cell(u"star"_s);
        // 84 points of artwork and 6 of padding on each side; the name Star is narrower than that
        // and adds nothing.
        QCOMPARE(star.width(), 96);
        // The cell's place among the built cells, modulo the columns, is its column, which holds
        // because the cells are listed row by row.
        const int index = int(grid.cells().indexOf(&star)) % columns;
        // Centred in its column, to the pixel.
        const double columnMiddle = index * (column + FolderIconGrid::spacing) + column / 2.0;
        // QRectF is used because QRect::center() rounds to a whole pixel, which would add its own
        // error to the tolerance.
        QVERIFY2(std::abs(QRectF(star.geometry()).center().x() - columnMiddle) <= 1,
                 qPrintable(u"%1 in a column whose middle is %2"_s.arg(QRectF(star.geometry()).center().x())
                                .arg(columnMiddle)));
        star.setChecked(true);
        const QImage shown = star.grab().toImage();
        const QColor fill = ThemeColor::electric().resolve(ColorScheme::light);
        const int middle = shown.height() / 2;
        // The fill reaches the first and the last column of the cell, so the selection has no
        // margin inside the cell's own width.
        QCOMPARE(shown.pixelColor(0, middle).rgb(), fill.rgb());
        QCOMPARE(shown.pixelColor(shown.width() - 1, middle).rgb(), fill.rgb());
    }

    // A sidebar row's symbol is as large as its 13-point name, in its 18-point-wide frame 8 points
    // in.
    void aSidebarRowsSymbolIsOfItsNamesSize()
    {
        Window window;
        window.picker->show();
        // Not chosen: drawn without its fill.
        window.model->setCategory(u"warm"_s);
        FolderIconSidebarRow *all = window.picker->sidebar()->rows().first();
        // Two pixels to a point and a transparent ground, so that whatever is opaque afterwards
        // was drawn by the row itself.
        QImage image(all->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        all->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // A null rectangle that grows by each inked pixel; uniting a null rectangle with another
        // gives the other, so the first pixel needs no special case.
        QRect ink;
        for (int y = 0; y < image.height(); ++y) {
            // The symbol's frame runs from point 8 to point 26, which is pixels 16 to 51, so the
            // name beside it is not measured.
            for (int x = 2 * 8; x < 2 * (8 + 18); ++x) {
                if (qAlpha(image.pixel(x, y)) > 64) {
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        const QSize wanted = symbolInk(u"square.grid.2x2"_s, 13);
        // The drawn symbol is held against the ink of the same symbol at 13 points, give or take
        // one pixel in each direction for smoothed edges.
        QVERIFY2(std::abs(ink.width() - wanted.width()) <= 1 && std::abs(ink.height() - wanted.height()) <= 1,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 for 13 points"_s.arg(ink.width())
                                .arg(ink.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
    }

    // The search field's text line stands 8 points inside its box, above and below.
    void theSearchFieldIsPaddedAroundItsLine()
    {
        Window window;
        window.picker->show();
        QLineEdit &field = *window.picker->searchField();
        QWidget &box = *field.parentWidget();
        // Lays the window out at once, so the heights read below are final and not those from
        // before the last layout request.
        window.picker->layout()->activate();
        // The line's height is rounded up to whole points before 8 above and 8 below are added: a
        // line of 15.6 gives 16 + 16 = 32.
        QCOMPARE(box.height(), int(std::ceil(QFontMetricsF(field.font()).height())) + 16);
    }

    // A row is as tall as its tallest cell: the row holding an icon with a creator has room for
    // that line, a row of icons without one is a line shorter.
    void aRowIsAsTallAsItsTallestCell()
    {
        // Takes the plain library and gives only the first icon a creator, so the first row is
        // tall and the later ones are low.
        QJsonObject catalog = QJsonDocument::fromJson(largeLibrary(40)).object();
        QJsonArray icons = catalog.value(u"icons"_s).toArray();
        QJsonObject first = icons.at(0).toObject();
        first.insert(u"creator"_s, u"Ada"_s);
        // Qt's JSON values are copies, so the changed icon has to be put back into the array and
        // the array back into the catalog, or the change would be lost.
        icons.replace(0, first);
        catalog.insert(u"icons"_s, icons);
        Window window(QJsonDocument(catalog).toJson());
        window.picker->show();
        FolderIconGrid &grid = *window.picker->grid();
        const int columns = grid.columns();
        QVERIFY(columns >= 2);
        // The loop below reads the cell at 2 * columns, so more than two full rows have to be
        // built first.
        QTRY_VERIFY(grid.cells().size() > 2 * columns);
        const QList<FolderIconCell *> cells = grid.cells();
        const int tall = FolderIconGrid::cellHeight(true);
        const int low = FolderIconGrid::cellHeight(false);
        QVERIFY(low < tall);
        QCOMPARE(cells.at(0)->geometry().top(), 0);
        QCOMPARE(cells.at(0)->height(), tall);
        // The neighbour without a creator is centred on the tall cell of its row.
        QCOMPARE(cells.at(1)->geometry().center().y(), cells.at(0)->geometry().center().y());
        for (const int row : { 1, 2 }) {
            const QRect cell = cells.at(row * columns)->geometry();
            // Row 1 starts after the tall row and one gap, and row 2 one low row and one gap
            // further on. A grid that gave each row the height of the tallest cell would put both
            // of them too low.
            QCOMPARE(cell.top(),
                     tall + FolderIconGrid::spacing + (row - 1) * (low + FolderIconGrid::spacing));
            QCOMPARE(cell.height(), low);
        }
    }

    void gridBuildsTheRowsInView()
    {
        Window window(largeLibrary(600));
        window.picker->show();
        QTRY_VERIFY(!window.picker->grid()->cells().isEmpty());
        const qsizetype shown = window.picker->grid()->cells().size();
        QVERIFY2(shown < 120, qPrintable(QString::number(shown)));
        // Cells are built by whole rows, so at the top of a long list their number is a multiple
        // of the columns.
        QCOMPARE(shown % window.picker->grid()->columns(), 0);
        window.picker->grid()->verticalScrollBar()->setValue(
            window.picker->grid()->verticalScrollBar()->maximum());
        // Scrolling replaces the cells, so the last one is now the library's last icon, icon-599.
        QTRY_COMPARE(window.picker->grid()->cells().last()->entry().id, u"icon-599"_s);
        // The number is still small after the jump to the end, so the cells of the rows passed
        // over are not kept.
        QVERIFY(window.picker->grid()->cells().size() < 120);
    }

    // Puts the picker into a frame smaller than it allows. The layout has to keep it at 860 by 620
    // or more, and to pass on the full width once there is enough.
    void neverBelowItsMinimum()
    {
        Window window;
        QWidget frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding it to the layout makes the picker a child of the frame, so the unique pointer has
        // to give it up; otherwise both would delete it.
        FolderIconPicker *picker = window.picker.release();
        layout->addWidget(picker);
        frame.resize(400, 300);
        frame.show();
        QTRY_VERIFY(picker->width() >= 860 && picker->height() >= 620);
        frame.resize(1400, 900);
        // The layout has no margins, so the picker is exactly as wide as the frame.
        QTRY_COMPARE(picker->width(), 1400);
        // A wider window gives the grid more columns.
        QVERIFY(picker->grid()->columns() >= 9);
        // Deleting the picker also takes it out of the frame, which then does not delete it a
        // second time. The model it refers to is still alive at this point, because window is
        // destroyed at the end of the function.
        delete picker;
    }
};

// The classes with Q_OBJECT are declared in this source file and not in a header, so the output of
// moc has to be included at its end.
QTEST_MAIN(FolderIconPickerTest)
#include "FolderIconPickerTest.moc"
