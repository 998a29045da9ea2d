#include "ui/panels/sections/ServiceDetailsView.h"

#include "platform/painting/ContinuousCorners.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/TabularLabel.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Wraps the label's text and cuts it after two lines. Its height follows the width it is given,
// so a text that fits one line takes one: measured without a width, wrapped text guesses two.
void serviceDetailsTwoLines(QLabel &label)
{
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setMaximumHeight(QFontMetrics(label.font()).lineSpacing() * 2);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label.setSizePolicy(policy);
}

// A list row's title and subtitle, on the card's own layout.
void addRowLabel(const ServiceRow &row, QWidget &card)
{
    auto *lines = new QVBoxLayout(&card);
    lines->setContentsMargins(8, 8, 8, 8);
    lines->setSpacing(3);
    QLabel *title = textLabel(row.title.isEmpty() ? u"Untitled"_s : row.title, Theme::TextSize::body,
                              Theme::TextWeight::medium, Theme::TextFace::standard, &card);
    serviceDetailsTwoLines(*title);
    lines->addWidget(title);
    // Present even when empty, so every row has the same shape.
    QLabel *subtitle = mutedLabel(row.subtitle, &card);
    subtitle->setFont(Theme::font(Theme::NamedStyle::caption));
    serviceDetailsTwoLines(*subtitle);
    lines->addWidget(subtitle);
    // A card keeps the lines its width needs when the list is short of room: the list
    // scrolls instead.
    card.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The faint rounded card under a row, ringed while it has the keyboard's focus.
void paintRowCard(QWidget &card, bool focused)
{
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ContinuousCorners::roundedRect(QRectF(card.rect()), 8);
    painter.fillPath(shape, QColor(255, 255, 255, qRound(0.045 * 255)));
    if (focused) {
        painter.setPen(QPen(ThemeColor::electric().resolve(SectionKit::scheme(card)), 1.5));
        painter.drawPath(shape);
    }
}

// A list row without a link: its lines on the card, nothing to press.
class ServiceDetailsRow : public QWidget
{
public:
    ServiceDetailsRow(const ServiceRow &row, QWidget *parent)
        : QWidget(parent)
    {
        addRowLabel(row, *this);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintRowCard(*this, false); }
};

// A list row with a safe link: a plain button, without chrome of its own, that opens the link
// when clicked or pressed from the keyboard.
class ServiceDetailsLinkRow : public QAbstractButton
{
public:
    ServiceDetailsLinkRow(const ServiceRow &row, const QUrl &link, ServiceDetailsView &view, QWidget *parent)
        : QAbstractButton(parent)
    {
        addRowLabel(row, *this);
        // Named as read: the lines are the button's own label.
        setText(row.title.isEmpty() ? u"Untitled"_s : row.title);
        setAccessibleDescription(row.subtitle);
        setCursor(Qt::PointingHandCursor);
        setToolTip(link.toDisplayString());
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, &view, [&view, link] { Q_EMIT view.linkClicked(link); });
    }

protected:
    void paintEvent(QPaintEvent *) override { paintRowCard(*this, hasFocus()); }
};

QWidget *serviceDetailsWindow(const UsageWindow &window, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(Theme::defaultSpacing);
    heading->addWidget(textLabel(window.label, Theme::NamedStyle::caption, block));
    heading->addStretch(1);
    // The caption's own face, its digits of one width.
    heading->addWidget(new TabularLabel(ServiceDetailsView::leftText(window.used),
                                        Theme::font(Theme::NamedStyle::caption), block));
    lines->addLayout(heading);

    const ThemeColor tint = ServiceDetailsView::warns(window.used) ? ThemeColor::hue(ThemeColor::Hue::orange)
                                                                   : ThemeColor::electric();
    auto *bar = new ProgressBar(tint, block);
    bar->setValue(ServiceDetailsView::left(window.used) / 100.0);
    lines->addWidget(bar);

    if (window.resetsAt) {
        QLabel *reset = mutedLabel(u"Resets "_s + SectionKit::abbreviatedDateTime(*window.resetsAt), block);
        reset->setFont(Theme::font(Theme::NamedStyle::caption2));
        lines->addWidget(reset);
    }
    return block;
}

QWidget *serviceDetailsMetrics(const QList<ServiceMetric> &metrics, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(18);
    for (const ServiceMetric &metric : metrics) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        QLabel *label = mutedLabel(metric.label, row);
        label->setFont(Theme::font(Theme::NamedStyle::caption));
        cell->addWidget(label);
        cell->addWidget(textLabel(metric.value, Theme::TextSize::heading, Theme::TextWeight::semibold,
                                  Theme::TextFace::numeric, row));
        cell->addStretch(1);
        // Equal shares of the row's width.
        cells->addLayout(cell, 1);
    }
    return row;
}

} // namespace

ServiceDetailsView::ServiceDetailsView(QWidget *parent)
    : QWidget(parent)
    , m_sections(new QVBoxLayout(this))
{
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(12);
}

void ServiceDetailsView::setValue(const RemoteValue &value)
{
    if (value.usageWindows == m_value.usageWindows && value.metrics == m_value.metrics
        && value.rows == m_value.rows && m_sections->count() > 0) {
        return;
    }
    m_value = value;
    rebuild();
}

double ServiceDetailsView::left(double used)
{
    const double remaining = 100.0 - used;
    if (std::isnan(remaining)) {
        return 0;
    }
    return std::clamp(remaining, 0.0, 100.0);
}

QString ServiceDetailsView::leftText(double used)
{
    // printf's own rounding: a half goes to the even whole number.
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%% left", left(used));
    return QString::fromLatin1(text);
}

bool ServiceDetailsView::warns(double used)
{
    const double remaining = 100.0 - used;
    return std::isnan(remaining) || remaining < warningLeft;
}

std::optional<QUrl> ServiceDetailsView::link(const ServiceRow &row)
{
    if (!row.url) {
        return std::nullopt;
    }
    // The scheme as the service wrote it, before parsing lower-cases it: a plain web page may
    // open too, "HTTPS:" in capitals does not.
    const qsizetype colon = row.url->indexOf(u':');
    const QStringView scheme = QStringView(*row.url).left(std::max<qsizetype>(colon, 0));
    const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    const QUrl address(*row.url);
    if (!web || !address.isValid() || !address.userName().isEmpty() || !address.password().isEmpty()) {
        return std::nullopt;
    }
    return address;
}

void ServiceDetailsView::rebuild()
{
    SectionKit::clearRows(*m_sections);
    for (const UsageWindow &window : m_value.usageWindows) {
        m_sections->addWidget(serviceDetailsWindow(window, this));
    }
    if (m_value.usageWindows.isEmpty() && !m_value.metrics.isEmpty()) {
        m_sections->addWidget(serviceDetailsMetrics(m_value.metrics, this));
    }
    if (!m_value.rows.isEmpty()) {
        auto *list = new QWidget;
        auto *entries = new QVBoxLayout(list);
        entries->setContentsMargins(0, 0, 0, 0);
        entries->setSpacing(10);
        for (const ServiceRow &row : m_value.rows) {
            if (const std::optional<QUrl> address = link(row)) {
                entries->addWidget(new ServiceDetailsLinkRow(row, *address, *this, list));
            } else {
                entries->addWidget(new ServiceDetailsRow(row, list));
            }
        }
        // Room beyond the rows' own lines stays below them.
        entries->addStretch(1);
        auto *scroll = new BoundedScroll(list, rowsHeightLimit, this);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_sections->addWidget(scroll);
    }
    setVisible(m_sections->count() > 0);
}
