#include "ui/panels/sections/ServiceDetailsView.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/TabularLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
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

// One list row: title and subtitle on a faint rounded card, opening its link when clicked.
class ServiceDetailsRow : public QWidget
{
public:
    ServiceDetailsRow(const ServiceRow &row, ServiceDetailsView &view, QWidget *parent)
        : QWidget(parent)
        , m_view(view)
        , m_link(ServiceDetailsView::link(row))
    {
        auto *lines = new QVBoxLayout(this);
        lines->setContentsMargins(8, 8, 8, 8);
        lines->setSpacing(3);
        QLabel *title = textLabel(row.title.isEmpty() ? u"Untitled"_s : row.title, Theme::TextSize::body,
                                  Theme::TextWeight::medium, Theme::TextFace::standard, this);
        serviceDetailsTwoLines(*title);
        lines->addWidget(title);
        // Present even when empty, so every row has the same shape.
        QLabel *subtitle = mutedLabel(row.subtitle, this);
        subtitle->setFont(
            Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
        serviceDetailsTwoLines(*subtitle);
        lines->addWidget(subtitle);
        // A card keeps the lines its width needs when the list is short of room: the list
        // scrolls instead.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        if (m_link) {
            setCursor(Qt::PointingHandCursor);
            setToolTip(m_link->toDisplayString());
        }
    }

    bool hasLink() const { return m_link.has_value(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(card, QColor(255, 255, 255, qRound(0.045 * 255)));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_link && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            Q_EMIT m_view.linkClicked(*m_link);
        }
    }

private:
    ServiceDetailsView &m_view;
    std::optional<QUrl> m_link;
};

QWidget *serviceDetailsWindow(const UsageWindow &window, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);

    auto *heading = new QHBoxLayout;
    heading->addWidget(textLabel(window.label, Theme::TextSize::caption, Theme::TextWeight::regular,
                                 Theme::TextFace::standard, block));
    heading->addStretch(1);
    // The caption's own face, its digits of one width.
    heading->addWidget(new TabularLabel(
        ServiceDetailsView::leftText(window.used),
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard),
        block));
    lines->addLayout(heading);

    const ThemeColor tint = ServiceDetailsView::warns(window.used) ? ThemeColor::hue(ThemeColor::Hue::orange)
                                                                   : ThemeColor::electric();
    auto *bar = new ProgressBar(tint, block);
    bar->setValue(ServiceDetailsView::left(window.used) / 100.0);
    lines->addWidget(bar);

    if (window.resetsAt) {
        QLabel *reset = mutedLabel(u"Resets "_s + SectionKit::abbreviatedDateTime(*window.resetsAt), block);
        reset->setFont(
            Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard));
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
        label->setFont(
            Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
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
            entries->addWidget(new ServiceDetailsRow(row, *this, list));
        }
        // Room beyond the rows' own lines stays below them.
        entries->addStretch(1);
        auto *scroll = new BoundedScroll(list, rowsHeightLimit, this);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_sections->addWidget(scroll);
    }
    setVisible(m_sections->count() > 0);
}
