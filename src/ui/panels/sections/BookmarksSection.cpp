/*
 * Shows the web addresses stored in one widget option and lets the user add, open and remove them.
 * Adding and removing read the stored list, change it and write it back, without touching the
 * rows. The rows are rebuilt in evaluate(), which runs once at construction and again whenever the
 * panel signals a change.
 */
#include "ui/panels/sections/BookmarksSection.h"

#include "model/common/DisplayText.h"
#include "model/configuration/BookmarkList.h"
#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString urlsKey = WidgetOption::urls;

} // namespace

BookmarksSection::BookmarksSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(u"https://\u2026"_s);
    m_input->setAccessibleName(u"Bookmark address"_s);
    layout->addWidget(m_input);
    m_save = new QPushButton(u"Save Bookmark"_s, this);
    layout->addWidget(m_save, 0, Qt::AlignLeft);

    m_rowsHolder = new QWidget(this);
    m_rows = new QVBoxLayout(m_rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    layout->addWidget(m_rowsHolder);

    m_message = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_message->setFont(Theme::font(Theme::NamedStyle::caption));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    connect(m_input, &QLineEdit::returnPressed, this, &BookmarksSection::addBookmark);
    // Return in the field calls addBookmark() even while the button is disabled, so the button's
    // state is only a hint and the address is checked there.
    connect(m_input, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_save->setEnabled(!text.isEmpty()); });
    connect(m_save, &QPushButton::clicked, this, &BookmarksSection::addBookmark);
    connect(&m_panel, &WidgetPanel::changed, this, &BookmarksSection::evaluate);
    // textChanged fires only on a change, so the state for the empty field is set by hand.
    m_save->setEnabled(false);
    evaluate();
}

QString BookmarksSection::output() const
{
    return m_message->text();
}

void BookmarksSection::addBookmark()
{
    const QString address = m_input->text();
    // A refused address stays in the field to be corrected. An accepted one is stored as typed,
    // not as the parsed URL.
    if (!BookmarkList::webAddress(address)) {
        m_message->setText(u"Enter a valid web address."_s);
        return;
    }
    const QStringList list = BookmarkList::read(m_panel.widget().options.value(urlsKey));
    m_panel.operations().set(m_panel.id(), urlsKey, BookmarkList::write(BookmarkList::added(list, address)));
    // Clearing the field also emits textChanged, which disables the save button again.
    m_input->clear();
    m_message->clear();
}

bool BookmarksSection::open(const QString &address)
{
    // Only a web address is handed on at all; one the desktop had no browser for is told.
    const std::optional<QUrl> url = BookmarkList::webAddress(address);
    // False covers both a refused address, where the browser is not tried, and a browser that did
    // not open.
    return url && WebBrowser::open(m_panel.store(), *url);
}

void BookmarksSection::remove(const QString &address)
{
    const QStringList list = BookmarkList::read(m_panel.widget().options.value(urlsKey));
    m_panel.store().set(m_panel.id(), urlsKey, BookmarkList::write(BookmarkList::removed(list, address)));
}

void BookmarksSection::evaluate()
{
    const QStringList list = BookmarkList::read(m_panel.widget().options.value(urlsKey));
    // No rows take no room: the column's gap stays single.
    m_rowsHolder->setHidden(list.isEmpty());
    // The panel signals changes of other kinds too; an unchanged list keeps its row widgets. The
    // count is compared as well, so the rows are rebuilt if the layout does not match m_shown.
    if (list == m_shown && m_rows->count() == list.size()) {
        return;
    }
    m_shown = list;
    SectionKit::clearRows(*m_rows);
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    for (const QString &address : std::as_const(m_shown)) {
        auto *row = new QWidget(m_rowsHolder);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Theme::defaultSpacing);
        auto *link = new QPushButton(row);
        const QFontMetrics metrics(link->font());
        // "&" would mark a shortcut letter on a button.
        const QString shown = DisplayText::clipped(address);
        // The doubling comes after the eliding, so the width is measured on the text as seen and
        // no "&&" pair is cut in half: "x?a=1&b=2" is set as "x?a=1&&b=2" and drawn with one "&".
        // The tooltip gets the text before both steps.
        link->setText(metrics.elidedText(shown, Qt::ElideRight, 280).replace(u'&', u"&&"_s));
        link->setToolTip(shown);
        line->addWidget(link);
        line->addStretch(1);
        auto *remove = new SymbolButton(u"xmark"_s, ThemeColor::primary(), side, row);
        remove->setAccessibleName(u"Remove bookmark"_s);
        remove->setToolTip(u"Remove bookmark"_s);
        line->addWidget(remove);
        // The address is captured as a copy, because the loop variable refers into m_shown, which
        // a later evaluate() replaces.
        connect(link, &QPushButton::clicked, this, [this, address] { open(address); });
        // The local button named remove hides the method, hence this->.
        connect(remove, &QAbstractButton::clicked, this, [this, address] { this->remove(address); });
        m_rows->addWidget(row);
    }
}
