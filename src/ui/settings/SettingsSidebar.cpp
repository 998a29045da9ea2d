/*
 * Lays out the sidebar as one scrollable column and paints its section rows by hand. A row is
 * known by its title throughout: the click signal carries it, and setSelection(), highlighted()
 * and row() compare it with the row's text, so titles must be distinct. A click checks its row and
 * emits sectionChosen, but leaves the earlier row checked; whoever handles the signal has to call
 * setSelection() to bring the list back to one selected row.
 */
#include "ui/settings/SettingsSidebar.h"

#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/AppIconView.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

using namespace SettingsMetrics;

// One section of the sidebar: its symbol and title on a rounded field, filled with the accent
// colour while it is the selected section. Checked means selected, for assistive technology too.
class SectionButton : public QAbstractButton
{
public:
    SectionButton(const SettingsSectionInfo &section, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(section.symbol)
    {
        setText(section.title);
        setAccessibleName(section.title);
        setCheckable(true);
        // A click chooses the section; only setSelection() unchecks it.
        setAutoExclusive(false);
        setFocusPolicy(Qt::StrongFocus);
        // On a short screen the rows give up some of their padding before the list scrolls.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    }

    QSize sizeHint() const override
    {
        // Rounded up so a fractional line height is not cut: a line of 17.4 with a padding of 6
        // gives 29.4, hence 30. With the Maximum policy this height is also the most a row takes.
        return { sidebarWidth - 2 * sidebarPaddingX, int(std::ceil(line() + 2 * sectionRowPaddingY)) };
    }

    QSize minimumSizeHint() const override
    {
        // The least a row shrinks to. Once every row is down to this height and the column still
        // does not fit, the scroll area starts to scroll.
        return { int(std::ceil(sectionSymbolFrame + 2 * sectionRowPaddingX)),
                 int(std::ceil(line() + 2 * sectionRowLeastPaddingY)) };
    }

protected:
    // The base class calls this on a click, before it emits clicked, and would otherwise toggle
    // the row.
    void nextCheckState() override
    {
        // Choosing the selected section again keeps it selected.
        setChecked(true);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Theme::scheme(palette());
        const QRectF field = QRectF(rect());
        if (isChecked()) {
            const QPainterPath shape = ContinuousCorners::roundedRect(field, sectionRowRadius);
            painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
            painter.fillPath(shape, ThemeColor::electric().resolve(scheme));
            // The opacity is for the field alone; left in place it would fade the symbol and title
            // as well.
            painter.setOpacity(1);
        } else if (hasFocus()) {
            // Only an unselected row draws a focus outline. The path is inset by half the pen's
            // width, 0.75, so the whole line falls within the row.
            painter.setPen(QPen(ThemeColor::electric().resolve(scheme), 1.5));
            painter.drawPath(
                ContinuousCorners::roundedRect(field.adjusted(0.75, 0.75, -0.75, -0.75), sectionRowRadius));
        }
        const QColor ink = Theme::controlInk(
            *this, isChecked() ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme));
        const QColor symbolInk
            = Theme::controlInk(*this, isChecked() ? QColor(Qt::white) : ThemeColor::muted().resolve(scheme));
        // The frame has a fixed width and the row's full height, so titles line up whatever the
        // symbol, and the symbol stays centred as the row closes up. In a row 30 high, a symbol of
        // side 16 starts at 15 - 8 = 7.
        const QRectF symbolFrame(sectionRowPaddingX, 0, sectionSymbolFrame, height());
        const double side = SymbolCatalog::side(symbolSize());
        SymbolCatalog::shared().draw(
            painter,
            QRectF(symbolFrame.center().x() - side / 2, symbolFrame.center().y() - side / 2, side, side),
            m_symbol, symbolInk);
        // QRectF's right() is the true edge, x plus width, so no extra unit has to be added. The
        // title gets what remains up to the trailing padding.
        const double textLeft = symbolFrame.right() + sectionRowSpacing;
        textStyle().drawLine(painter, QRectF(textLeft, 0, width() - textLeft - sectionRowPaddingX, height()),
                             text(), ink, Qt::AlignLeft);
    }

private:
    // The taller of text and symbol, so that neither sets a row too low for the other. Both size
    // hints use it and differ only in padding.
    static double line() { return std::max(textStyle().lineHeight(), SymbolCatalog::side(symbolSize())); }
    static TextStyle textStyle()
    {
        return { Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::standard };
    }
    static double symbolSize() { return Theme::pointSize(Theme::TextSize::body); }

    QString m_symbol;
};

SettingsSidebar::SettingsSidebar(const QString &version, QWidget *parent)
    : QWidget(parent)
    , m_addWidgets(new QPushButton(QStringLiteral("Add Widgets…"), this))
{
    setFixedWidth(sidebarWidth);
    // A screen too short for the whole sidebar scrolls it, apart from the section's own pane.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content fills the viewport when there is room, which lets the stretch below the rows
    // push the button and version to the bottom. It keeps its minimum height when there is not,
    // and scrolls.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);

    auto *header = new QHBoxLayout;
    // The column adds its own spacing after the header, so that much is taken off here: for a gap
    // of 20 and a spacing of 6, the margin is 14.
    header->setContentsMargins(0, headerAbove, 0, headerBelow - sidebarSpacing);
    header->setSpacing(headerSpacing);
    header->addWidget(new AppIconView(headerIconSide, content));
    header->addWidget(textLabel(QStringLiteral("Halvorn"), Theme::TextSize::heading, Theme::TextWeight::bold,
                                Theme::TextFace::rounded, content));
    header->addStretch();

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(sidebarPaddingX, 0, sidebarPaddingX, sidebarPaddingBottom);
    layout->setSpacing(sidebarSpacing);
    layout->addLayout(header);
    for (const SettingsSectionInfo &section : SettingsSections::all()) {
        auto *row = new SectionButton(section, content);
        connect(row, &QAbstractButton::clicked, this,
                [this, title = section.title] { Q_EMIT sectionChosen(title); });
        m_rows.append(row);
        layout->addWidget(row);
    }
    layout->addStretch();
    m_addWidgets->setToolTip(QStringLiteral("Open the widget library"));
    connect(m_addWidgets, &QPushButton::clicked, this, &SettingsSidebar::addWidgetsRequested);
    // This moves the button from the sidebar, its first parent, into the scrolled content.
    layout->addWidget(m_addWidgets);
    layout->addSpacing(footnoteAbove);
    QLabel *footnote = textLabel(QStringLiteral("Standalone · ") + version, Theme::TextSize::micro,
                                 Theme::TextWeight::regular, Theme::TextFace::standard, content);
    footnote->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(footnote);
    // Done last, when the content has its layout and all its parts; the scroll area then owns it.
    scroll->setWidget(content);
}

void SettingsSidebar::setSelection(const QString &title)
{
    for (SectionButton *row : std::as_const(m_rows)) {
        // setChecked() emits toggled but not clicked, so selecting from code never sends
        // sectionChosen back.
        row->setChecked(row->text() == title);
    }
}

QString SettingsSidebar::highlighted() const
{
    // Returns the first checked row in list order. Between a click and the setSelection() that
    // follows, two rows can be checked, and the upper one is reported.
    for (const SectionButton *row : m_rows) {
        if (row->isChecked()) {
            return row->text();
        }
    }
    return {};
}

QAbstractButton *SettingsSidebar::row(const QString &title) const
{
    for (SectionButton *row : m_rows) {
        if (row->text() == title) {
            return row;
        }
    }
    // Callers must expect null for a title the list does not hold.
    return nullptr;
}

void SettingsSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::settingsSidebar().resolve(Theme::scheme(palette())));
}
