/*
 * Builds the folder icons window and keeps its search field and spacing in step with the model.
 * Typing goes to the model as a query, and the model's change signal runs refresh, which writes
 * the query and the number of entries back to the field. Separately, an event filter watches the
 * card's status line and widens the spacer below the card when the text takes more than one line.
 * The sidebar, card and grid are handed the same model and do not talk to each other here.
 */
#include "ui/icons/FolderIconPicker.h"

#include "model/common/CountText.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/FolderIconModel.h"
#include "ui/icons/FolderIconGrid.h"
#include "ui/icons/FolderIconSidebar.h"
#include "ui/icons/FolderIconTargetCard.h"
#include "ui/theme/DividerLine.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The search field's rounded box with its magnifying glass; the text field sits inside it.
class SearchBox : public QWidget
{
public:
    explicit SearchBox(QLineEdit *field, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        // The left margin leaves room for the glass that paintEvent draws: the 12 inset, the glass
        // itself and a gap of 6. Both use the same constants, so the text cannot run under the
        // glass.
        layout->setContentsMargins(int(std::lround(inset + glassSide() + glassGap)), 8, inset, 8);
        layout->setSpacing(6);
        layout->addWidget(field);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Theme::scheme(palette());
        const QPainterPath box = ContinuousCorners::roundedRect(QRectF(rect()), 6);
        QColor fill = scheme == ColorScheme::dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        fill.setAlphaF(0.06f);
        painter.fillPath(box, fill);
        SymbolCatalog::shared().draw(painter, QRectF(inset, 0, glassSide(), height()), u"magnifyingglass"_s,
                                     ThemeColor::muted().resolve(scheme));
    }

private:
    static constexpr int inset = 12;
    static constexpr double glassGap = 6;
    // The glass goes with the field's 13-point text.
    static double glassSide() { return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body)); }
};

} // namespace

FolderIconPicker::FolderIconPicker(FolderIconModel &model, FolderIconDelivery &delivery,
                                   FolderArtwork &artwork, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_sidebar(new FolderIconSidebar(model, this))
    , m_search(new QLineEdit(this))
{
    setMinimumSize(minimumWidth, minimumHeight);

    auto *column = new QWidget(this);
    // The column is passed twice: as the card's parent and as the parent of its status line, which
    // lies below the card and would be cut off as its child.
    m_card = new FolderIconTargetCard(model, column, column);
    m_search->setFrame(false);
    m_search->setFont(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    // A line of its text tall: the box around it gives the padding.
    m_search->setFixedHeight(int(std::ceil(QFontMetricsF(m_search->font()).height())));
    m_search->setAccessibleName(u"Search icons"_s);
    m_search->setClearButtonEnabled(true);
    QPalette fieldPalette = m_search->palette();
    // A transparent base lets the box's tinted fill show behind the text.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(fieldPalette);
    m_grid = new FolderIconGrid(model, delivery, artwork, column);

    auto *right = new QVBoxLayout(column);
    right->setContentsMargins(20, 20, 20, 20);
    right->setSpacing(12);
    right->addWidget(m_card);
    // The layout owns the spacer; the pointer is kept so that keepRoomForStatus can change its
    // height.
    m_statusRoom = new QSpacerItem(0, statusRoom, QSizePolicy::Minimum, QSizePolicy::Fixed);
    right->addItem(m_statusRoom);
    right->addWidget(new SearchBox(m_search, column));
    right->addWidget(m_grid, 1);

    auto *divider = new DividerLine(Qt::Vertical, this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addWidget(divider);
    layout->addWidget(column, 1);

    // Installed after the card exists, since eventFilter reads m_card without checking it.
    m_card->statusLine()->installEventFilter(this);

    connect(m_search, &QLineEdit::textChanged, &m_model, &FolderIconModel::setQuery);
    connect(&m_model, &FolderIconModel::changed, this, &FolderIconPicker::refresh);
    refresh();
    keepRoomForStatus();
}

void FolderIconPicker::refresh()
{
    // Typing comes back here through setQuery and the change signal. Setting the same text again
    // would put the cursor at the end in the middle of an edit, so the field is written only when
    // the query differs.
    if (m_search->text() != m_model.query()) {
        m_search->setText(m_model.query());
    }
    m_search->setPlaceholderText(u"Search "_s
                                 + CountText::of(m_model.entries().size(), u"icon"_s, u"icons"_s));
}

bool FolderIconPicker::eventFilter(QObject *watched, QEvent *event)
{
    // These events are the ones that can change the room needed: the text wraps to another height,
    // or the line appears or goes.
    if (watched == m_card->statusLine()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::Hide)) {
        keepRoomForStatus();
    }
    return QWidget::eventFilter(watched, event);
}

void FolderIconPicker::keepRoomForStatus()
{
    // One line fits the room under the card; every further line pushes the search field down.
    const QLabel *status = m_card->statusLine();
    // isVisibleTo also counts the line while the window itself is not yet shown. With a line
    // height of 16, a text of three lines is 48 high, so 32 is added and the spacer becomes 44.
    const int extra
        = status->isVisibleTo(this) ? std::max(0, status->height() - status->fontMetrics().height()) : 0;
    // Unchanged heights are left alone, so that the frequent events do not set off a new layout.
    if (m_statusRoom->sizeHint().height() != statusRoom + extra) {
        m_statusRoom->changeSize(0, statusRoom + extra, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_statusRoom->invalidate();
        // Changing a spacer does not tell its layout, which would go on using the old size until
        // invalidated.
        if (QLayout *column = m_card->parentWidget()->layout()) {
            column->invalidate();
        }
    }
}

void FolderIconPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::settingsBackground().resolve(Theme::scheme(palette())));
}
