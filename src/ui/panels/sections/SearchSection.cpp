/*
 * Offers one of two searches, chosen by the widget's kind when the section is made. The web form
 * turns the text into an address and opens it. The file form hands the text to FileSearch, whose
 * changed signal brings showSearch to redraw the spinner, the message and the rows from the
 * search's current state. A click on a row opens its file through the store's environment.
 */
#include "ui/panels/sections/SearchSection.h"

#include "model/common/DisplayText.h"
#include "platform/Opener.h"
#include "services/icons/NativeIconCache.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/FileSearch.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/theme/Spinner.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One found file: its icon, its name, and the folder that holds it below.
class ResultRow : public QAbstractButton
{
public:
    static constexpr int iconSide = 24;

    // The folder is derived from m_path, so m_path must stay declared before m_folder.
    ResultRow(const QUrl &url, QWidget *parent)
        : QAbstractButton(parent)
        , m_path(url.toLocalFile())
        , m_folder(QFileInfo(m_path).absolutePath())
    {
        setText(DisplayText::clipped(url.fileName()));
        // The whole name, where the drawn text may be clipped.
        setAccessibleName(url.fileName());
        setCursor(Qt::PointingHandCursor);
        setFont(
            Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
        m_small = Theme::font(Theme::NamedStyle::caption2);
    }

    QString folder() const { return m_folder; }

    // The folder's width is not counted, so a long path does not widen the row; it is elided when
    // drawn. A name 100 wide asks for 24 + 8 + 100 = 132, and the height is that of the two lines
    // but at least the icon's.
    QSize sizeHint() const override
    {
        const int lines = fontMetrics().height() + QFontMetrics(m_small).height();
        return { iconSide + 8 + fontMetrics().horizontalAdvance(text()), std::max(iconSide, lines) };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.5 : 1.0);
        // Centred in height: in a row 40 high the icon starts at 8.
        NativeIconCache::shared().iconForFile(m_path).paint(
            &painter, QRect(0, (height() - iconSide) / 2, iconSide, iconSide));
        const int left = iconSide + 8;
        // Never negative, even when the row is narrower than the icon and its gap.
        const int width = std::max(0, this->width() - left);
        const int nameHeight = fontMetrics().height();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(left, 0, width, nameHeight), Qt::AlignLeft | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width));
        painter.setFont(m_small);
        painter.setPen(ThemeColor::muted().resolve(SectionKit::scheme(*this)));
        // Elided in the middle, so that both the start of the path and the innermost folder stay
        // readable.
        painter.drawText(QRect(left, nameHeight, width, height() - nameHeight),
                         Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetrics(m_small).elidedText(m_folder, Qt::ElideMiddle, width));
    }

private:
    QString m_path;
    QString m_folder;
    QFont m_small;
};

} // namespace

// The text "a&b c" becomes "q=a%26b%20c". The encoded text is plain ASCII, so fromLatin1 loses
// nothing, and strict mode takes the query as already encoded instead of correcting it.
QUrl SearchSection::webAddress(const QString &text)
{
    QUrl address(u"https://duckduckgo.com/"_s);
    // Encoded by hand: "&", "=" and "+" of the text must stay inside the one parameter.
    address.setQuery(u"q="_s + QString::fromLatin1(QUrl::toPercentEncoding(text)), QUrl::StrictMode);
    return address;
}

SearchSection::SearchSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_web(panel.widget().kind == "webSearch"_L1)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(m_web ? u"Search the web"_s : u"Search files by name"_s);
    m_field->setAccessibleName(m_field->placeholderText());
    layout->addWidget(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchSection::submit);

    if (m_web) {
        m_button = new ProminentButton(u"Search DuckDuckGo"_s, this);
        layout->addWidget(m_button, 0, Qt::AlignLeft);
        connect(m_button, &QPushButton::clicked, this, &SearchSection::searchWeb);
        // The web form ends here: the search, spinner, message and list are not made for it, so
        // showSearch must not run in this form.
        return;
    }
    m_search = new FileSearch(QDir::homePath(), this);
    m_button = new ProminentButton(u"Search Files"_s, this);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    m_spinner = new Spinner(Spinner::Size::small, this);
    layout->addWidget(m_spinner, 0, Qt::AlignLeft);
    m_message = mutedLabel(QString(), this);
    m_message->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(m_message);
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    m_scroll = new BoundedScroll(content, listLimit, this);
    layout->addWidget(m_scroll);

    connect(m_button, &QPushButton::clicked, this, &SearchSection::submit);
    connect(m_search, &FileSearch::changed, this, &SearchSection::showSearch);
    // Called once before any search, so that the spinner, the message and the empty list start in
    // the state showSearch gives them.
    showSearch();
}

// Return in the field comes here in both forms, so m_web has to be checked before m_search is
// used.
void SearchSection::submit()
{
    if (m_web) {
        searchWeb();
    } else {
        m_search->run(m_field->text());
    }
}

void SearchSection::searchWeb()
{
    const QString text = m_field->text();
    const QUrl address = webAddress(text);
    // Empty text opens nothing, rather than a search page without a query.
    if (text.isEmpty() || !address.isValid()) {
        return;
    }
    WebBrowser::open(m_panel.store(), address);
}

// Replaces all rows at each change of the search instead of comparing them, so it can run at any
// time and as often as needed.
void SearchSection::showSearch()
{
    m_spinner->setBusy(m_search->isLoading());
    m_message->setText(DisplayText::clipped(m_search->message()));
    for (QWidget *row : std::as_const(m_rows)) {
        // Taken out of the layout at once, because deleteLater waits for the event loop and the
        // old rows would otherwise still count in the height measured below.
        m_list->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    QWidget *content = m_list->parentWidget();
    for (const QUrl &url : m_search->results()) {
        auto *row = new ResultRow(url, content);
        const QString path = url.toLocalFile();
        // The path is copied into the handler, which therefore needs neither the row nor the
        // search's results, both of which a later search may replace.
        connect(row, &QAbstractButton::clicked, this, [this, path] {
            // A file gone since the search opens nothing; nothing is reported.
            if (Opener *opener = m_panel.store().environment().opener) {
                opener->open(path);
            }
        });
        m_list->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    content->adjustSize();
    // As tall as the list, up to the limit; then it scrolls. The new rows are shown at once so
    // that they count.
    m_scroll->setFixedHeight(std::min(content->sizeHint().height(), listLimit));
    // No results take no room and no spacing.
    m_scroll->setVisible(!m_rows.isEmpty());
}
