/*
 * Edits the options of a wallpaper widget and previews its current picture. The controls write
 * straight to the store or call the wallpaper service and keep no settings of their own.
 * evaluate() goes the other way: it reloads every control from the widget's options and the
 * service, at the start and whenever the panel, the service or the set of screens changes. That
 * round trip relies on the controls being connected through signals that only user input emits, so
 * reloading them writes nothing back. The preview decodes its picture apart from this and drops
 * outdated results.
 */
#include "ui/system/WallpaperPanel.h"

#include "model/common/BoundedFile.h"
#include "model/common/CountText.h"
#include "model/common/DisplayText.h"
#include "model/configuration/WidgetOption.h"
#include "platform/DisplayIdentity.h"
#include "platform/FilePicker.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/PictureDecoder.h"
#include "services/system/WallpaperCycle.h"
#include "services/system/WallpaperService.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/system/LinkButton.h"
#include "ui/system/ScreenName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr double pictureCornerRadius = 10;
// Largest picture file read for the preview.
constexpr qint64 largestPicture = 256 * 1024 * 1024;

} // namespace

// The current picture, filling the panel's width and cut to a rounded frame. It is decoded at
// the size it is shown at, and again only when the file changes.
class WallpaperPanel::Preview : public QWidget
{
public:
    explicit Preview(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(previewHeight);
        // Nothing until a picture is read: a widget without one leaves no empty frame.
        hide();
    }

    // evaluate() calls this on every change, so the path and the modification time together decide
    // whether there is anything to do. A file saved again under the same name is decoded anew. A
    // missing file has a null time, which equals itself, so it is not handled twice either.
    void setPath(const QString &path)
    {
        const QFileInfo info(path);
        const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
        if (path == m_path && modified == m_modified) {
            return;
        }
        m_path = path;
        m_modified = modified;
        m_image = QImage();
        // Raised before the early return below, so that clearing the path also cancels a decode
        // still under way; its late result would otherwise bring the old picture back.
        ++m_generation;
        if (path.isEmpty() || !info.isFile()) {
            setVisible(false);
            return;
        }
        // Twice the frame is sharp enough at any density the panel is drawn at.
        const int side = std::max(int(WidgetPanel::panelWidth), previewHeight) * 2;
        // Dropped with the preview, and when a newer file replaced it meanwhile.
        PanelWork::run([path, side] {
            // The work gets copies of the path and the side and calls a static function, so it
            // does not touch the widget from another thread.
            return picture(path, side);
        }).then(this, [this, generation = m_generation](const QImage &image) {
            // If picture 1 is still decoding when picture 2 is set, the result of 1 carries
            // generation 1 against a current 2 and is ignored.
            if (generation != m_generation) {
                return;
            }
            m_image = image;
            // A picture that could not be read or decoded arrives as a null image and leaves the
            // preview hidden.
            setVisible(!image.isNull());
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QPainterPath frame = ContinuousCorners::roundedRect(QRectF(rect()), pictureCornerRadius);
        painter.setClipPath(frame);
        // Scales until the frame is covered and lets the clip cut the overhang. A 400 by 300
        // picture in a 200 by 100 frame becomes 200 by 150 and, once centred, runs from y = -25 to
        // 125, losing 25 at the top and at the bottom.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), scaled);
        target.moveCenter(QRectF(rect()).center());
        painter.drawImage(target, m_image);
    }

private:
    // The picture a user chose, covering a square of `side` pixels; null when it is not a
    // regular file within the limit or does not decode. Any thread: a photo may be large.
    static QImage picture(const QString &path, int side)
    {
        const BoundedFile::Result file = BoundedFile::read(path, largestPicture);
        if (!file) {
            return {};
        }
        // A decoder's exception becomes the same null image as an unreadable file, so the caller
        // has one failure case to handle.
        try {
            return PictureDecoder::covering(file.bytes, side);
        } catch (const std::exception &) {
            return {};
        }
    }

    // The path and time last asked for, set before the decode ends and kept even if it fails, so a
    // bad file is not tried again until it changes.
    QString m_path;
    QDateTime m_modified;
    QImage m_image;
    quint64 m_generation = 0;
};

WallpaperPanel::WallpaperPanel(WidgetPanel &panel, FilePicker *picker, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_picker(picker)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    m_preview = new Preview(this);
    layout->addWidget(m_preview);
    m_count = mutedLabel(QString(), this);
    layout->addWidget(m_count);
    m_choose = new QPushButton(u"Choose Images…"_s, this);
    // The picker may be null, and choose() uses it without a test; the disabled button is what
    // keeps that call from happening.
    m_choose->setEnabled(m_picker != nullptr);
    layout->addWidget(m_choose, 0, Qt::AlignLeft);

    auto *displayRow = new QHBoxLayout;
    displayRow->setSpacing(Theme::defaultSpacing);
    displayRow->addWidget(new QLabel(u"Display"_s, this));
    m_display = new QComboBox(this);
    m_display->setAccessibleName(u"Display"_s);
    displayRow->addWidget(m_display, 1);
    layout->addLayout(displayRow);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(Theme::defaultSpacing);
    m_next = new QPushButton(u"Next Wallpaper"_s, this);
    actions->addWidget(m_next);
    m_cycle = new QCheckBox(u"Cycle"_s, this);
    actions->addWidget(m_cycle);
    actions->addStretch(1);
    layout->addLayout(actions);

    auto *interval = new QHBoxLayout;
    interval->setSpacing(Theme::defaultSpacing);
    interval->addWidget(new QLabel(u"Every"_s, this));
    m_minutes = new QLineEdit(this);
    m_minutes->setPlaceholderText(u"Minutes"_s);
    m_minutes->setAccessibleName(u"Minutes"_s);
    m_minutes->setFixedWidth(minutesWidth);
    interval->addWidget(m_minutes);
    interval->addWidget(new QLabel(u"Minutes"_s, this));
    interval->addStretch(1);
    layout->addLayout(interval);

    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    auto *site = new LinkButton(u"Wallpapers from Unsplash"_s, this);
    layout->addWidget(site, 0, Qt::AlignLeft);

    AppStore &store = m_panel.store();
    connect(m_choose, &QPushButton::clicked, this, &WallpaperPanel::choose);
    // `activated` is emitted for a user's choice only. With currentIndexChanged, each refill of
    // the list in evaluate() would write to the store.
    connect(m_display, &QComboBox::activated, this, [this](int index) {
        m_panel.store().set(m_panel.id(), WidgetOption::wallpaperDisplay,
                            m_display->itemData(index).toString());
    });
    connect(m_next, &QPushButton::clicked, this,
            [this] { m_panel.store().wallpaper().apply(m_panel.widget()); });
    // `clicked` is not emitted by setChecked(), so loading the stored state in evaluate() does not
    // restart the period.
    connect(m_cycle, &QCheckBox::clicked, this, [this](bool on) {
        AppStore &target = m_panel.store();
        target.set(m_panel.id(), WidgetOption::cycleWallpaper, on ? u"true"_s : u"false"_s);
        // The first automatic change comes one full period after rotation is turned on.
        target.set(m_panel.id(), WidgetOption::lastWallpaperChange, WallpaperCycle::stamp(target.now()));
    });
    // Every edit is stored as typed; rotation reads what is not a number as the default, and the
    // store's own check refuses a text that is not one.
    connect(m_minutes, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_panel.store().set(m_panel.id(), WidgetOption::wallpaperInterval, text);
    });
    connect(site, &LinkButton::clicked, this,
            [this] { WebBrowser::open(m_panel.store(), QUrl(u"https://unsplash.com"_s)); });
    connect(&m_panel, &WidgetPanel::changed, this, &WallpaperPanel::evaluate);
    connect(&store.wallpaper(), &WallpaperService::changed, this, &WallpaperPanel::evaluate);
    // The display list is built from the connected screens, so it has to be rebuilt when one is
    // plugged in or removed.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &WallpaperPanel::evaluate);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WallpaperPanel::evaluate);
    evaluate();
}

QString WallpaperPanel::countLine(const QString &wallpapers)
{
    // Empty parts are skipped, so an empty option counts as 0 and not 1, and a trailing line break
    // adds nothing.
    return CountText::of(wallpapers.split(u'\n', Qt::SkipEmptyParts).size(), u"selected wallpaper"_s,
                         u"selected wallpapers"_s);
}

bool WallpaperPanel::hasPreview() const
{
    // isHidden() tells whether the preview itself was hidden. isVisible() would also be false
    // while the panel around it is not on screen.
    return !m_preview->isHidden();
}

void WallpaperPanel::evaluate()
{
    const DockWidget widget = m_panel.widget();
    const WallpaperService &service = m_panel.store().wallpaper();
    m_preview->setPath(widget.options.value(WidgetOption::currentWallpaper));
    m_count->setText(countLine(widget.options.value(WidgetOption::wallpapers)));

    const QString display = widget.options.value(WidgetOption::wallpaperDisplay, u"all"_s);
    // The list is refilled on each pass and the selection found again by its data, the screen's
    // identifier, since labels may be alike and positions may shift.
    m_display->clear();
    m_display->addItem(u"All displays"_s, u"all"_s);
    for (const QScreen *screen : QGuiApplication::screens()) {
        m_display->addItem(screenName(screen), screenID(screen));
    }
    // A chosen display that is unplugged is no longer offered.
    m_display->setCurrentIndex(m_display->findData(display));

    // Blocks a second request while one is being applied; the service's changed signal brings
    // evaluate() back to update the button.
    m_next->setEnabled(!service.isApplying());
    m_cycle->setChecked(widget.options.value(WidgetOption::cycleWallpaper) == "true"_L1);
    const QString minutes = widget.options.value(WidgetOption::wallpaperInterval, u"30"_s);
    // Setting the text moves the cursor to the end, which would disturb someone typing in the
    // middle of the number, so an equal text is left alone.
    if (m_minutes->text() != minutes) {
        m_minutes->setText(minutes);
    }
    m_error->setText(DisplayText::clipped(service.error()));
    m_error->setVisible(!service.error().isEmpty());
}

void WallpaperPanel::choose()
{
    FilePicker::Request request;
    request.multiple = true;
    // Offers the picture types that Qt's image readers on this computer support, not a fixed list.
    for (const QByteArray &type : QImageReader::supportedMimeTypes()) {
        request.mimeTypes.append(QString::fromLatin1(type));
    }
    // The answer comes through a callback that may outlive the panel, so it holds a guarded
    // pointer that turns null when the panel is destroyed.
    const QPointer<WallpaperPanel> self(this);
    m_picker->pick(request, [self](const QStringList &paths) {
        if (self) {
            // The new choice replaces the earlier list. One path per line is the form that
            // countLine() splits again.
            self->m_panel.store().set(self->m_panel.id(), WidgetOption::wallpapers, paths.join(u'\n'));
        }
    });
}
