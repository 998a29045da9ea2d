/*
 * Shows the widget library: a searchable list of categories beside a wrapping grid of cards, and
 * adds what the user clicks to the dock through the store. Category and search both lead to
 * showEntries(), which computes the entries, reuses or makes their cards and refills the flow
 * layout. Cards start without a preview; scroll, resize and layout events on the grid reach
 * eventFilter(), which asks for the tiles near the view. A click leads to add(), either straight
 * to the store or through the file picker first. The cards draw from m_previews, which must
 * outlive them.
 */
#include "ui/library/WidgetLibraryView.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetGroup.h"
#include "model/common/DisplayText.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/FilePicker.h"
#include "platform/files/DesktopEntry.h"
#include "platform/painting/ContinuousCorners.h"
#include "store/AppStore.h"
#include "ui/library/LibraryCard.h"
#include "ui/library/LibraryPreviews.h"
#include "ui/library/WidgetFlowLayout.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// With the inset of 14 on both sides, 168 remain for the search field and the category rows.
constexpr int sidebarWidth = 196;
constexpr int sidebarInset = 14;
constexpr int mainInset = 18;
constexpr int searchHeight = 28;
// The search field's inset and the room between its items.
constexpr double searchInset = 8;
// Also used by SearchGround::textLeft, so that the gap after the glass equals the gap before the
// clear button.
constexpr int searchSpacing = 5;
constexpr int rowHeight = 27;
constexpr int rowInset = 8;
constexpr int closeSide = 22;
constexpr double gridSpacingX = 12;
constexpr double gridSpacingY = 16;
constexpr int gridBottom = 8;

// Shared by the window's ground and the clip in Shade, so that both follow the same corner curve.
QPainterPath windowShape(const QRectF &bounds)
{
    const QPainterPath path = ContinuousCorners::roundedRect(bounds, WidgetLibraryView::cornerRadius);
    return path;
}

// A text as the search compares it: composed, and with case folded the same way under every
// locale. The user's own lower case would not do: Turkish lowers I to a dotless ı, so "TIMER"
// would no longer find "Timer". The four i's of Turkish count as one letter for the same reason.
QString searchKey(const QString &text)
{
    QString key = text.normalized(QString::NormalizationForm_C);
    for (QChar &c : key) {
        if (c == u'\u0130' || c == u'\u0131') {
            c = u'i';
        }
    }
    return key.toCaseFolded();
}

// Read from the widget's palette at each paint, so a repaint after a palette change picks up the
// new scheme.
ColorScheme schemeOf(const QWidget *widget)
{
    return Theme::scheme(widget->palette());
}

// A strip of colour: the sidebar's shade and the divider. Kept inside the window's rounded shape.
class Shade : public QWidget
{
public:
    Shade(ThemeColor color, QWidget *parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QWidget *top = window();
        // The shape is made in the window's coordinates, while painting happens in the strip's
        // own. Moving it by the negative of the strip's place lines them up: for the divider,
        // which starts at x = 196, the shape shifts 196 to the left. The sidebar's outer corners
        // are cut this way, and a strip away from the corners loses nothing.
        painter.setClipPath(windowShape(QRectF(top->rect())).translated(-QPointF(mapTo(top, QPoint()))));
        painter.fillRect(rect(), m_color.resolve(schemeOf(this)));
    }

private:
    ThemeColor m_color;
};

// One line of text in a theme colour, cut short with an ellipsis when it does not fit.
class TextLine : public QWidget
{
public:
    TextLine(const QFont &font, ThemeColor color, QWidget *parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        if (text == m_text) {
            return;
        }
        m_text = text;
        // The size hint depends on the text, so the layout has to ask again. The repaint is
        // requested separately because a new text of the same width would not change the widget's
        // size.
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The extra point leaves room for rounding, so that a line given its full hint is not cut
        // short with an ellipsis.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height())));
    }
    // A width of 0 lets the layout squeeze the line, which then elides its text; otherwise a long
    // title would widen the window's minimum.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_color.resolve(schemeOf(this)));
        const QFontMetricsF metrics(font());
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    ThemeColor m_color;
    QString m_text;
};

// The count of the grid's cards on a faint capsule.
class Badge : public TextLine
{
public:
    using TextLine::TextLine;

    // Leaves 6 points on each side and 3 above and below, as the text is drawn centred.
    // TextLine::minimumSizeHint calls this override, so the badge's least height includes the
    // padding too.
    QSize sizeHint() const override { return TextLine::sizeHint() + QSize(12, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeColor::primary().withAlpha(0.07).resolve(scheme));
        const QRectF shape(rect());
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.setPen(ThemeColor::primary().resolve(scheme));
        painter.drawText(shape, Qt::AlignCenter, text());
    }
};

// A symbol as a plain button, optionally on a faint circle, at a point size and weight.
class SymbolButton : public QAbstractButton
{
public:
    SymbolButton(const QString &symbol, double pointSize, bool circle, int side, QWidget *parent,
                 Theme::TextWeight weight = Theme::TextWeight::regular)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_pointSize(pointSize)
        , m_circle(circle)
        , m_weight(weight)
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        // Without focus of its own, the button leaves the keyboard in the search field when it is
        // clicked.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        if (m_circle) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ThemeColor::primary().withAlpha(0.08).resolve(scheme));
            painter.drawEllipse(bounds);
        }
        // The symbol's box is worked out from the point size and centred, so `side` in the
        // constructor sets only the clickable area and the circle.
        const double side = SymbolCatalog::side(m_pointSize);
        const QRectF box(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
        SymbolCatalog::shared().draw(
            painter, box, m_symbol,
            Theme::controlInk(*this,
                              (m_circle ? ThemeColor::primary() : ThemeColor::muted()).resolve(scheme)),
            m_weight);
    }

private:
    QString m_symbol;
    double m_pointSize;
    bool m_circle;
    Theme::TextWeight m_weight;
};

// A category of the sidebar: its symbol and title, on the accent colour while chosen.
class CategoryRow : public QAbstractButton
{
public:
    CategoryRow(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(WidgetLibraryView::symbol(title))
    {
        setText(title);
        setCheckable(true);
        // Works among buttons with the same parent, so all rows have to be children of one widget
        // for checking one to uncheck the last.
        setAutoExclusive(true);
        setFixedHeight(rowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(
            Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::medium, Theme::TextFace::standard));
        setAccessibleName(title);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // The chosen state is otherwise shown by colour alone; the description passes it on to
        // assistive technology.
        connect(this, &QAbstractButton::toggled, this,
                [this](bool chosen) { setAccessibleDescription(chosen ? u"Selected"_s : QString()); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QColor ink = ThemeColor::primary().resolve(scheme);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ThemeColor::electric().resolve(scheme));
            // The opacity is for the accent ground only and goes back to 1 before the symbol and
            // the text are drawn. Their ink goes through controlInk instead, so the painter does
            // not fade them as well.
            painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
            painter.drawRoundedRect(bounds, 7, 7);
            painter.setOpacity(1);
            ink = Qt::white;
        }
        ink = Theme::controlInk(*this, ink);
        const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::caption));
        // A fixed column 16 wide, from 8 to 24. Titles therefore all start at 32, however wide
        // each symbol is.
        const QRectF symbolFrame(rowInset, 0, 16, bounds.height());
        SymbolCatalog::shared().draw(
            painter,
            QRectF(symbolFrame.center().x() - side / 2, symbolFrame.center().y() - side / 2, side, side),
            m_symbol, ink);
        painter.setPen(ink);
        // In a row 168 wide this leaves 168 - 24 - 8 - 8 = 128 for the title, and a longer one is
        // elided.
        const QRectF textFrame(symbolFrame.right() + 8, 0,
                               bounds.width() - symbolFrame.right() - 8 - rowInset, bounds.height());
        const QFontMetricsF metrics(font());
        painter.drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(text(), Qt::ElideRight, textFrame.width()));
    }

private:
    QString m_symbol;
};

// The search field's rounded ground with its magnifying glass.
class SearchGround : public QWidget
{
public:
    using QWidget::QWidget;

    // Where the field's text starts: the row's spacing after the glass's ink.
    static double textLeft() { return searchInset + glassInk().width() + searchSpacing; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeColor::primary().withAlpha(0.055).resolve(scheme));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        SymbolCatalog::shared().draw(painter, glassBox(height()), glass(), ThemeColor::muted().resolve(scheme));
    }

private:
    static QString glass() { return u"magnifyingglass"_s; }

    // The glass goes with the field's text.
    static double glassSide() { return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body)); }

    static QRectF glassInk() { return SymbolCatalog::shared().inkRect(glass(), glassSide()); }

    // The glass's box: its ink starts at the field's inset and is centred on its height.
    static QRectF glassBox(double height)
    {
        const QRectF ink = glassInk();
        // The ink rectangle is measured inside the symbol's box, so its offset is taken off again.
        // If the ink began 2 points into the box, the box would start at 6 and the ink at 8, the
        // inset. The height works the same way.
        return QRectF(searchInset - ink.left(), (height - ink.height()) / 2 - ink.top(), glassSide(),
                      glassSide());
    }
};

// Keeps the order of the kinds, which becomes the order of the cards.
QList<LibraryEntry> kindEntries(const QStringList &kinds)
{
    QList<LibraryEntry> result;
    result.reserve(kinds.size());
    for (const QString &kind : kinds) {
        result.append(LibraryEntry::of(Catalog::find(kind)));
    }
    return result;
}

} // namespace

// The previews exist before the first card is made, since each card takes a reference to them.
// m_category is set here because the category rows read it for their first checked state. `files`
// may be null; the picker cards then do nothing.
WidgetLibraryView::WidgetLibraryView(AppStore &store, FilePicker *files, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_files(files)
    , m_previews(std::make_unique<LibraryPreviews>())
    , m_category(allWidgets)
{
    setMinimumSize(820, 448);

    // The sidebar: the search field over the categories.
    auto *sidebar = new Shade(QColor(0, 0, 0, int(0.11 * 255)), this);
    sidebar->setFixedWidth(sidebarWidth);
    auto *sideColumn = new QVBoxLayout(sidebar);
    sideColumn->setContentsMargins(sidebarInset, sidebarInset, sidebarInset, sidebarInset);
    sideColumn->setSpacing(12);

    auto *searchGround = new SearchGround(sidebar);
    searchGround->setFixedHeight(searchHeight);
    auto *searchRow = new QHBoxLayout(searchGround);
    // The glass is painted by the ground itself and is not an item of this row, so the left margin
    // has to keep its place free.
    searchRow->setContentsMargins(int(std::lround(SearchGround::textLeft())), 0, 6, 0);
    searchRow->setSpacing(searchSpacing);
    m_searchField = new QLineEdit(searchGround);
    m_searchField->setFrame(false);
    // A line edit keeps two points of its own before its text; the text starts at the field's edge.
    m_searchField->setTextMargins(-2, 0, 0, 0);
    m_searchField->setPlaceholderText(u"Search widgets"_s);
    m_searchField->setAccessibleName(u"Search widgets"_s);
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_searchField->setFont(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    m_searchField->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    m_clear = new SymbolButton(u"xmark.circle.fill"_s, Theme::pointSize(Theme::TextSize::body), false, 18,
                               searchGround);
    m_clear->setAccessibleName(u"Clear search"_s);
    m_clear->setToolTip(u"Clear search"_s);
    // setSearch shows it as soon as there is a text to clear.
    m_clear->hide();
    searchRow->addWidget(m_searchField, 1);
    searchRow->addWidget(m_clear);
    sideColumn->addWidget(searchGround);

    auto *categories = new QWidget;
    categories->setAutoFillBackground(false);
    auto *categoryColumn = new QVBoxLayout(categories);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->setSpacing(2);
    for (const QString &title : Catalog::categories()) {
        auto *row = new CategoryRow(title, categories);
        row->setChecked(title == m_category);
        categoryColumn->addWidget(row);
        m_categoryRows.append(row);
        // Connected to clicked and not to toggled: setCategory checks rows itself, and clicked is
        // not emitted for that, so it does not call itself again.
        connect(row, &QAbstractButton::clicked, this, [this, title] { setCategory(title); });
    }
    categoryColumn->addStretch();
    auto *categoryScroll = new QScrollArea(sidebar);
    categoryScroll->setFrameShape(QFrame::NoFrame);
    categoryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is only hidden. The list still scrolls by wheel and through revealChosenCategory.
    categoryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    categoryScroll->setWidgetResizable(true);
    categoryScroll->viewport()->setAutoFillBackground(false);
    categoryScroll->setWidget(categories);
    m_categoryScroll = categoryScroll;
    // The scroll area would paint the window's colour behind the rows.
    categories->setAutoFillBackground(false);
    sideColumn->addWidget(categoryScroll, 1);

    auto *divider = new Shade(ThemeColor::primary().withAlpha(0.09), this);
    divider->setFixedWidth(1);

    // The main area: the header over the grid.
    auto *mainArea = new QWidget(this);
    auto *mainColumn = new QVBoxLayout(mainArea);
    mainColumn->setContentsMargins(mainInset, mainInset, mainInset, mainInset);
    mainColumn->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = new TextLine(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::semibold, Theme::TextFace::standard),
        ThemeColor::primary(), mainArea);
    auto *badge = new Badge(
        Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::numeric),
        ThemeColor::primary(), mainArea);
    auto *notice = new TextLine(
        Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard),
        ThemeColor::primary(), mainArea);
    notice->hide();
    notice->setObjectName(u"notice"_s);
    badge->setObjectName(u"count"_s);
    auto *close = new SymbolButton(u"xmark"_s, 9, true, closeSide, mainArea, Theme::TextWeight::bold);
    close->setToolTip(u"Close"_s);
    close->setAccessibleName(u"Close widget library"_s);
    close->setObjectName(u"close"_s);
    header->addWidget(title);
    header->addWidget(badge);
    header->addStretch(1);
    header->addWidget(notice, 0);
    header->addWidget(close);
    mainColumn->addLayout(header);

    m_grid = new QWidget;
    m_flow = new WidgetFlowLayout(gridSpacingX, gridSpacingY, m_grid);
    m_flow->setContentsMargins(0, 0, 0, gridBottom);
    m_scroll = new QScrollArea(mainArea);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the grid follow the viewport's width; its height then comes from the flow layout's
    // height for that width.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_grid);
    // QScrollArea::setWidget turns the automatic background on, so it has to be turned off after
    // that call.
    m_grid->setAutoFillBackground(false);
    mainColumn->addWidget(m_scroll, 1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar);
    row->addWidget(divider);
    row->addWidget(mainArea, 1);

    // All three are TextLines, a class known only in this file. setAdded and showEntries cast
    // these members back to TextLine without a check, so a widget of another class must not be put
    // here.
    m_titleLine = title;
    m_badgeLine = badge;
    m_noticeLine = notice;

    // Typing and the clear button both end in setSearch, which keeps the field and m_search equal
    // in either direction.
    connect(m_searchField, &QLineEdit::textChanged, this, &WidgetLibraryView::setSearch);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { setSearch(QString()); });
    connect(close, &QAbstractButton::clicked, this, &WidgetLibraryView::closeRequested);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works wherever the focus is in this window, the search field included.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &WidgetLibraryView::closeRequested);

    // The grid moves inside the viewport as it scrolls, and its cards move when it is laid out.
    m_grid->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    styleSearchField();
    // Comes last, as it uses the title and badge lines, the flow layout and the previews set up
    // above.
    showEntries();
}

// Members are destroyed before QWidget deletes its children. Left to that order, the cards would
// for a moment outlive m_previews.
WidgetLibraryView::~WidgetLibraryView()
{
    // The cards' tiles draw from the previews' store: they go first.
    delete m_scroll;
}

// Builds the list anew on each call and keeps nothing. The order is that of the sources, with apps
// and folders ahead of the catalog groups under all widgets. A category that no branch and no
// group knows gives an empty list. An empty search skips the filter.
QList<LibraryEntry> WidgetLibraryView::entries(const QString &category, const QString &search)
{
    QList<LibraryEntry> all;
    if (category == "Apps"_L1) {
        all = LibraryEntry::apps();
    } else if (category == "Folders"_L1) {
        all = LibraryEntry::folders();
    } else if (category == moreWidgets) {
        for (const WidgetDefinition &definition : Catalog::extraItems()) {
            all.append(LibraryEntry::of(definition));
        }
    } else if (category == allWidgets) {
        all = LibraryEntry::apps() + LibraryEntry::folders();
        for (const WidgetGroup &group : Catalog::groups()) {
            all += kindEntries(group.kinds);
        }
    } else {
        for (const WidgetGroup &group : Catalog::groups()) {
            if (group.name == category) {
                all += kindEntries(group.kinds);
            }
        }
    }
    if (search.isEmpty()) {
        return all;
    }
    // Titles only, caseless; composed and decomposed accents compare equal, but an accent is
    // never dropped.
    const QString needle = searchKey(search);
    // A match anywhere in the title counts, so "ime" finds "Timer". The needle is turned into a
    // key once, outside the loop, and both sides must go through searchKey for the comparison to
    // hold.
    all.removeIf([&](const LibraryEntry &entry) { return !searchKey(entry.title).contains(needle); });
    return all;
}

QString WidgetLibraryView::symbol(const QString &category)
{
    if (category == allWidgets) {
        return u"square.grid.2x2"_s;
    }
    if (category == "Apps"_L1) {
        return u"app.dashed"_s;
    }
    if (category == "Folders"_L1) {
        return u"folder"_s;
    }
    for (const WidgetGroup &group : Catalog::groups()) {
        if (group.name == category) {
            return group.symbol;
        }
    }
    // Reached by a category without a group of its own name, such as the one fed from the extra
    // items.
    return u"ellipsis.circle"_s;
}

DockWidget WidgetLibraryView::picked(const QString &picker, const QString &path)
{
    // Cleaning drops a trailing slash, without which the file name below would be empty:
    // "/data/Projects/" becomes "/data/Projects" and gives "Projects".
    const QString clean = QDir::cleanPath(path);
    const QFileInfo file(clean);
    DockWidget widget { QUuid::createUuid(), QString(), QString(), {} };
    widget.options.insert(QString(WidgetOption::path), clean);
    if (picker == LibraryEntry::appsPicker) {
        widget.kind = u"appLauncher"_s;
        const std::optional<DesktopEntry> entry = DesktopEntry::read(clean);
        QString name = file.fileName();
        if (name.endsWith(".desktop"_L1)) {
            // Takes off the eight characters of ".desktop", so "editor.desktop" falls back to
            // "editor". This name is used only when the entry cannot be read or names nothing
            // itself.
            name.chop(8);
        }
        widget.title = entry && !entry->name().isEmpty() ? entry->name() : name;
    } else {
        widget.kind = u"folderLauncher"_s;
        // Named like a file, without what follows its last dot ("Projects.2024" is "Projects");
        // a name that starts with its only dot has no extension to lose.
        const QString name = file.fileName();
        // Only the last dot counts: "site.old.2024" becomes "site.old". For ".config" the dot is
        // at 0 and the name stays whole. The root folder has no file name at all, so its path "/"
        // becomes the title.
        const qsizetype dot = name.lastIndexOf(u'.');
        widget.title = name.isEmpty() ? clean : dot > 0 ? name.left(dot) : name;
    }
    return widget;
}

// The search text is kept across categories, so the new category opens already filtered by it.
void WidgetLibraryView::setCategory(const QString &category)
{
    if (category == m_category) {
        return;
    }
    m_category = category;
    for (QAbstractButton *row : std::as_const(m_categoryRows)) {
        // After a click the row is already checked and this changes nothing; it is needed when the
        // category is set from code. Checking the new row is what unchecks the old one, because Qt
        // does not let the checked button of an exclusive set be unchecked directly.
        row->setChecked(row->text() == category);
    }
    m_scroll->verticalScrollBar()->setValue(0);
    revealChosenCategory();
    showEntries();
}

void WidgetLibraryView::setSearch(const QString &search)
{
    if (search == m_search) {
        return;
    }
    // Stored before the field is touched: setText emits textChanged, which calls this method
    // again, and that inner call must find the text unchanged and return. Otherwise the entries
    // would be built twice.
    m_search = search;
    if (m_searchField->text() != search) {
        m_searchField->setText(search);
    }
    m_clear->setVisible(!search.isEmpty());
    showEntries();
}

void WidgetLibraryView::setAdded(const QString &title)
{
    m_added = title;
    auto *notice = static_cast<TextLine *>(m_noticeLine);
    // The visible line gets the title clipped to a display length, while the accessible name below
    // carries it in full.
    notice->setText(u"Added "_s + DisplayText::clipped(title));
    notice->setAccessibleName(u"Added "_s + title + u" to dock"_s);
    notice->show();
}

void WidgetLibraryView::add(const LibraryEntry &entry)
{
    if (!entry.picker) {
        // The notice appears only when the store took the widget. After a refusal it keeps what it
        // showed before, and an entry with neither widget nor picker does nothing.
        if (entry.widget && m_store.addWidget(*entry.widget)) {
            setAdded(entry.title);
        }
        return;
    }
    if (!m_files) {
        return;
    }
    FilePicker::Request request;
    request.directories = *entry.picker == LibraryEntry::foldersPicker;
    request.applications = *entry.picker == LibraryEntry::appsPicker;
    request.prompt = u"Add to Dock"_s;
    // Nothing else of the program answers while the user chooses: a click meanwhile would add
    // beside a choice not yet made.
    request.modal = true;
    // Apps are looked for where the desktop keeps them; folders from home.
    if (!request.applications) {
        request.startFolder = QDir::homePath();
    }
    // The callback keeps a copy of its own, since `entry` is only a reference and the card behind
    // it may hold another entry by the time the choice arrives.
    const QString picker = *entry.picker;
    // The answer may come after the view is gone; the guarded pointer is then null and the choice
    // is dropped.
    const QPointer<WidgetLibraryView> self(this);
    m_files->pick(request, [self, picker](const QStringList &paths) {
        if (!self || paths.isEmpty() || paths.first().isEmpty()) {
            return;
        }
        // Only the first path is used. An empty list or an empty first path adds nothing.
        const DockWidget widget = picked(picker, paths.first());
        // The notice names what was added, not the card that asked for it.
        if (self->m_store.addWidget(widget)) {
            self->setAdded(widget.title);
        }
    });
}

QList<LibraryCard *> WidgetLibraryView::cards() const
{
    return m_shown;
}

// Cards are kept by entry id and reused when a category or search brings the entry back. The entry
// is still replaced each time, because a fresh read carries new widget ids. Ids have to differ
// within one list, as equal ones would get the same card.
LibraryCard *WidgetLibraryView::card(const LibraryEntry &entry)
{
    if (LibraryCard *existing = m_cards.value(entry.id)) {
        existing->setEntry(entry);
        return existing;
    }
    auto *made = new LibraryCard(entry, m_store, *m_previews, m_grid);
    m_cards.insert(entry.id, made);
    // Asks the card for its entry at the time of the click. Capturing `entry` here would go on
    // adding the widget the card was first made with, even after setEntry.
    connect(made, &LibraryCard::activated, this, [this, made] { add(made->entry()); });
    return made;
}

void WidgetLibraryView::showEntries()
{
    ProbeCounters::bump(Probe::libraryBody);
    // The entries are computed before the old layout is taken apart, and the badge counts them
    // after the search filter.
    const QList<LibraryEntry> list = entries(m_category, m_search);
    static_cast<TextLine *>(m_titleLine)->setText(m_category);
    static_cast<TextLine *>(m_badgeLine)->setText(QString::number(list.size()));
    m_badgeLine->setAccessibleName(QString::number(list.size()));
    // Deletes the layout's items only. The cards stay children of the grid and remain in m_cards
    // for reuse.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        delete item;
    }
    QList<LibraryCard *> shown;
    shown.reserve(list.size());
    for (const LibraryEntry &entry : list) {
        LibraryCard *made = card(entry);
        m_flow->addWidget(made);
        shown.append(made);
    }
    // Only cards that drop out of the list are hidden. Hiding all and showing them again would
    // make the ones that stay flicker. A dropped card is no longer in the layout but is still a
    // child of the grid, so it would stay visible at its old place.
    const QSet<LibraryCard *> keep(shown.cbegin(), shown.cend());
    for (LibraryCard *old : std::as_const(m_shown)) {
        if (!keep.contains(old)) {
            old->hide();
        }
    }
    // The flow layout skips hidden items, so a reused card has to be shown again before it gets a
    // place.
    for (LibraryCard *made : std::as_const(shown)) {
        made->show();
    }
    m_shown = std::move(shown);
}

bool WidgetLibraryView::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll moves the grid, a new size or a new list lays its cards out again: each may bring
    // cards near the view.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        // A filter runs before the grid handles the event itself. On a resize the layout may
        // therefore still hold the old rectangle, which the first test in showPreviewsNearView
        // catches.
        showPreviewsNearView();
        break;
    default:
        break;
    }
    // The event is only watched, not consumed, so the grid and the viewport still handle it.
    return QWidget::eventFilter(watched, event);
}

void WidgetLibraryView::showPreviewsNearView()
{
    // Until the grid's layout has taken the grid's size, its cards are not placed yet.
    if (m_flow->geometry() != m_grid->rect()) {
        return;
    }
    // What is in view, in the grid's terms, and a view's height above and below it, so that a
    // scroll finds its tiles made.
    const QRect view = m_scroll->viewport()->rect().translated(-m_grid->pos());
    const QRect near = view.adjusted(0, -view.height(), 0, view.height());
    for (LibraryCard *card : std::as_const(m_shown)) {
        if (card->geometry().intersects(near)) {
            // A card stays in range over many scroll steps, so this is called on the same card
            // repeatedly.
            card->showPreview();
        }
    }
}

void WidgetLibraryView::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is 0.5 wide and centred on the path, so a quarter point falls outside it.
    // Drawing the path a quarter point inwards keeps the whole line within the window.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QPainterPath shape = windowShape(bounds);
    painter.fillPath(shape, ThemeColor::canvas().resolve(scheme));
    // A second, translucent coat over the canvas colour, white at 12% in the light scheme and
    // black at 28% otherwise. The corners outside the shape are not painted here.
    painter.fillPath(shape,
                     scheme == ColorScheme::light ? QColor(255, 255, 255, int(0.12 * 255))
                                                  : QColor(0, 0, 0, int(0.28 * 255)));
    painter.setPen(QPen(ThemeColor::primary().withAlpha(0.10).resolve(scheme), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void WidgetLibraryView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The placeholder's colour is set on the field itself and does not follow the scheme, so it
    // has to be worked out again. This changes the field's palette and not the view's, so it does
    // not come back here.
    if (event->type() == QEvent::PaletteChange) {
        styleSearchField();
    }
}

void WidgetLibraryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Once the rows have their places.
    QTimer::singleShot(0, this, &WidgetLibraryView::revealChosenCategory);
}

void WidgetLibraryView::revealChosenCategory()
{
    for (QAbstractButton *row : std::as_const(m_categoryRows)) {
        if (row->isChecked()) {
            // With margins of 0 the list scrolls just far enough to show the row, and not at all
            // when it is already in view.
            m_categoryScroll->ensureWidgetVisible(row, 0, 0);
        }
    }
}

void WidgetLibraryView::styleSearchField()
{
    // The sidebar's shade darkens the field: the hint needs deeper ink than the usual muted grey
    // to stay readable on it.
    QPalette field = palette();
    field.setColor(QPalette::PlaceholderText, ThemeColor::primary().withAlpha(0.62).resolve(schemeOf(this)));
    m_searchField->setPalette(field);
}

void WidgetLibraryView::mousePressEvent(QMouseEvent *event)
{
    // The window has no title bar: it moves by its background.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        // The window system carries out the drag from here on, so the press is not passed to the
        // base class. The window handle is null until the native window exists, hence the test
        // above. Presses that a button or the text field accepts do not reach this method.
        window()->windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}
