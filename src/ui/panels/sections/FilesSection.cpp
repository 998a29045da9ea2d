#include "ui/panels/sections/FilesSection.h"

#include "model/common/DisplayText.h"
#include "platform/Opener.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/FileListing.h"
#include "ui/panels/sections/FileThumbnail.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/SymbolCatalog.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The thumbnail and the name; a click opens the file, a drag carries it elsewhere.
class FileOpenButton : public QAbstractButton
{
public:
    FileOpenButton(const QUrl &url, QWidget *parent)
        : QAbstractButton(parent)
        , m_url(url)
    {
        setText(DisplayText::clipped(url.fileName()));
        setAccessibleName(url.fileName());
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        m_thumbnail = new FileThumbnail(url, FilesSection::thumbnailSide, this);
        m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_thumbnail);
        layout->addStretch(1);
    }

    FileThumbnail *thumbnail() const { return m_thumbnail; }

    QSize sizeHint() const override
    {
        return { FilesSection::thumbnailSide + 8 + fontMetrics().horizontalAdvance(text()),
                 FilesSection::thumbnailSide };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.5 : 1.0);
        const QRect textRect(FilesSection::thumbnailSide + 8, 0,
                             std::max(0, width() - FilesSection::thumbnailSide - 8), height());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect.width()));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressedAt = event->position().toPoint();
        QAbstractButton::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength()
                < QApplication::startDragDistance()) {
            QAbstractButton::mouseMoveEvent(event);
            return;
        }
        setDown(false);
        auto *carried = new QMimeData;
        carried->setUrls({ m_url });
        auto *drag = new QDrag(this);
        drag->setMimeData(carried);
        drag->setPixmap(grab(QRect(0, 0, FilesSection::thumbnailSide, FilesSection::thumbnailSide)));
        drag->exec(Qt::CopyAction);
    }

private:
    QUrl m_url;
    FileThumbnail *m_thumbnail;
    QPoint m_pressedAt;
};

QString emptyText(const QString &kind)
{
    return kind == "fileShelf"_L1
        ? u"Drop files onto your dock to keep them here. Originals stay where they are."_s
        : u"No accessible files in this folder."_s;
}

} // namespace

FileRow::FileRow(const QUrl &url, bool removable, QWidget *parent)
    : QWidget(parent)
    , m_url(url)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *open = new FileOpenButton(url, this);
    m_open = open;
    m_thumbnail = open->thumbnail();
    layout->addWidget(open, 1);
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    m_reveal = new SymbolButton(u"arrow.up.forward.square"_s, ThemeColor::primary(), side, this);
    m_reveal->setToolTip(u"Show in Folder"_s);
    m_reveal->setAccessibleName(u"Show in Folder"_s);
    layout->addWidget(m_reveal);
    if (removable) {
        m_remove = new SymbolButton(u"xmark"_s, ThemeColor::primary(), side, this);
        m_remove->setToolTip(u"Remove reference from shelf"_s);
        m_remove->setAccessibleName(u"Remove reference from shelf"_s);
        layout->addWidget(m_remove);
        connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removed(m_url); });
    }
    connect(m_open, &QAbstractButton::clicked, this, [this] { Q_EMIT opened(m_url); });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { Q_EMIT revealed(m_url); });
}

QAbstractButton *FileRow::revealButton() const
{
    return m_reveal;
}

QAbstractButton *FileRow::removeButton() const
{
    return m_remove;
}

FilesSection::FilesSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_kind(panel.widget().kind)
    , m_listing(new FileListing(FileGallery::UserFolders::standard(), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    const bool shelf = m_kind == "fileShelf"_L1;
    if (shelf) {
        m_add = new QPushButton(u"Add Files…"_s, this);
        header->addWidget(m_add);
        connect(m_add, &QPushButton::clicked, this,
                [this] { m_panel.store().chooseFiles(std::nullopt, false, false); });
    } else if (m_kind != "downloads"_L1 && m_kind != "trash"_L1 && m_kind != "screenshots"_L1) {
        m_choose = new QPushButton(u"Choose Folder…"_s, this);
        header->addWidget(m_choose);
        connect(m_choose, &QPushButton::clicked, this,
                [this] { m_panel.operations().chooseFiles(m_panel.widget(), true, false); });
    }
    if (!shelf) {
        m_folderIcon = new QPushButton(u"Folder Icon…"_s, this);
        header->addWidget(m_folderIcon);
        connect(m_folderIcon, &QPushButton::clicked, this, [this] { Q_EMIT m_panel.folderIconsRequested(); });
    }
    header->addStretch(1);
    layout->addLayout(header);

    m_spinner = new Spinner(Spinner::Size::small, this);
    layout->addWidget(m_spinner, 0, Qt::AlignLeft);

    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    m_refresh = new QPushButton(u"Refresh"_s, this);
    layout->addWidget(m_refresh, 0, Qt::AlignLeft);

    m_empty = mutedLabel(emptyText(m_kind), this);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(0, 20, 0, 20);
    layout->addWidget(m_empty);

    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    m_scroll = new BoundedScroll(content, listLimit, this);
    layout->addWidget(m_scroll);

    connect(m_refresh, &QPushButton::clicked, this, &FilesSection::refresh);
    connect(m_listing, &FileListing::changed, this, &FilesSection::showList);
    connect(&m_panel, &WidgetPanel::changed, this, &FilesSection::evaluate);
    showList();
}

FilesSection::~FilesSection() = default;

const QList<QUrl> &FilesSection::listedFiles() const
{
    return m_listing->files();
}

const QString &FilesSection::fileError() const
{
    return m_listing->error();
}

bool FilesSection::isFileLoading() const
{
    return m_listing->isLoading();
}

QLabel *FilesSection::errorLabel() const
{
    return m_error;
}

void FilesSection::refresh()
{
    ++m_fileRefresh;
    load();
}

void FilesSection::open(const QUrl &url)
{
    const QString path = url.toLocalFile();
    Opener *opener = m_panel.store().environment().opener;
    if (!QFileInfo::exists(path) || !opener || !opener->open(path)) {
        m_panel.store().setError(u"This file is unavailable."_s);
    }
}

void FilesSection::reveal(const QUrl &url)
{
    if (Opener *opener = m_panel.store().environment().opener) {
        opener->reveal(url.toLocalFile());
    }
}

void FilesSection::removeFromShelf(const QUrl &url)
{
    DockConfiguration configuration = m_panel.store().config();
    configuration.shelf.removeAll(url.toLocalFile());
    m_panel.store().setConfig(std::move(configuration));
}

void FilesSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void FilesSection::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing read for a section out of sight is shown; it reads again when it comes back.
    m_listing->cancel();
}

void FilesSection::evaluate()
{
    if (isVisible()) {
        load();
    }
}

void FilesSection::load()
{
    const DockConfiguration &configuration = m_panel.store().config();
    m_listing->load(m_panel.widget(), configuration.shelf, configuration.screenshotFolder, m_fileRefresh);
}

void FilesSection::showList()
{
    m_spinner->setBusy(m_listing->isLoading());
    m_error->setText(DisplayText::clipped(m_listing->error()));
    m_error->setVisible(!m_listing->error().isEmpty());
    const QList<QUrl> &files = m_listing->files();
    m_empty->setVisible(files.isEmpty());
    if (files == m_shown) {
        return;
    }
    for (FileRow *row : std::as_const(m_rows)) {
        m_list->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    QWidget *content = m_list->parentWidget();
    const bool removable = m_kind == "fileShelf"_L1;
    for (const QUrl &url : files) {
        auto *row = new FileRow(url, removable, content);
        connect(row, &FileRow::opened, this, &FilesSection::open);
        connect(row, &FileRow::revealed, this, &FilesSection::reveal);
        connect(row, &FileRow::removed, this, &FilesSection::removeFromShelf);
        m_list->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    m_shown = files;
    content->adjustSize();
    // As tall as the list, up to the limit; then it scrolls. The new rows are shown at once so
    // that they count.
    m_scroll->setFixedHeight(std::min(content->sizeHint().height(), listLimit));
}
