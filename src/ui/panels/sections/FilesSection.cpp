/*
 * Shows a widget's files as a list with its buttons, spinner, error line and empty text. Becoming
 * visible, a panel change while visible, and refresh() all lead to load(), which hands the panel's
 * current state to FileListing, where unchanged inputs are skipped. The listing's changed() signal
 * runs showList(), which copies its state into the child widgets. Edits to the shelf go to the
 * store instead of the list.
 */
#include "ui/panels/sections/FilesSection.h"

#include "model/common/DisplayText.h"
#include "platform/Opener.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/FileListing.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Spinner.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString emptyText(const QString &kind)
{
    return kind == "fileShelf"_L1
        ? u"Drop files onto your dock to keep them here. Originals stay where they are."_s
        : u"No accessible files in this folder."_s;
}

} // namespace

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
    header->setSpacing(Theme::defaultSpacing);
    const bool shelf = m_kind == "fileShelf"_L1;
    // The kind fixes the buttons at construction: a shelf gets Add Files, while downloads, trash
    // and screenshots get just Folder Icon, and other kinds get Choose Folder beside it. A button
    // that is not made stays null, so its accessor returns null.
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

    m_list = new FileList(shelf, listLimit, this);
    layout->addWidget(m_list);

    connect(m_refresh, &QPushButton::clicked, this, &FilesSection::refresh);
    connect(m_list, &FileList::opened, this, &FilesSection::open);
    connect(m_list, &FileList::revealed, this, &FilesSection::reveal);
    connect(m_list, &FileList::removed, this, &FilesSection::removeFromShelf);
    connect(m_listing, &FileListing::changed, this, &FilesSection::showList);
    connect(&m_panel, &WidgetPanel::changed, this, &FilesSection::evaluate);
    // Nothing has been loaded yet, so this sets the idle state: no error, no list and the empty
    // text.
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
    // The counter is part of the load key: going from 0 to 1 makes the key differ although path
    // and shelf are the same.
    ++m_fileRefresh;
    load();
}

void FilesSection::open(const QUrl &url)
{
    const QString path = url.toLocalFile();
    Opener *opener = m_panel.store().environment().opener;
    // Checked from left to right, so open() is called only for an existing file with an opener at
    // hand; each of the three failures sets the same error.
    if (!QFileInfo::exists(path) || !opener || !opener->open(path)) {
        m_panel.store().setError(u"This file is unavailable."_s);
    }
}

void FilesSection::reveal(const QUrl &url)
{
    // Without an opener this does nothing and sets no error.
    if (Opener *opener = m_panel.store().environment().opener) {
        opener->reveal(url.toLocalFile());
    }
}

void FilesSection::removeFromShelf(const QUrl &url)
{
    DockConfiguration configuration = m_panel.store().config();
    // Entries are compared as path text, so duplicates go together, but another spelling of the
    // same path stays.
    configuration.shelf.removeAll(url.toLocalFile());
    m_panel.store().setConfig(std::move(configuration));
}

void FilesSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding cleared the listing's key, so this reads again even when nothing changed in the
    // meantime.
    load();
}

void FilesSection::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing read for a section out of sight is shown; it reads again when it comes back, and its
    // rows ask for their thumbnails again.
    m_listing->cancel();
    m_list->dropThumbnails();
}

void FilesSection::evaluate()
{
    // A change while hidden can be passed over, since showEvent() loads with the state of that
    // moment.
    if (isVisible()) {
        load();
    }
}

void FilesSection::load()
{
    const DockConfiguration &configuration = m_panel.store().config();
    // Every input enters the key whatever the kind, so a changed shelf makes a folder section read
    // again too.
    m_listing->load(m_panel.widget(), configuration.shelf, configuration.screenshotFolder, m_fileRefresh);
}

// Runs when a load starts as well as when it ends. At the start files() still returns the previous
// list, which therefore stays on screen while the spinner is busy.
void FilesSection::showList()
{
    m_spinner->setBusy(m_listing->isLoading());
    m_error->setText(DisplayText::clipped(m_listing->error()));
    m_error->setVisible(!m_listing->error().isEmpty());
    const QList<QUrl> &files = m_listing->files();
    m_empty->setVisible(files.isEmpty());
    m_list->files().setValues(files);
    // No files take no room and no spacing.
    m_list->setVisible(!files.isEmpty());
}
