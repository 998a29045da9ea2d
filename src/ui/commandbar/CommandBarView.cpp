#include "ui/commandbar/CommandBarView.h"

#include "services/commandbar/CommandBarModel.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

using Theme::TextFace;
using Theme::TextSize;
using Theme::TextWeight;

namespace {

const TextStyle titleStyle { TextSize::body, TextWeight::medium, TextFace::standard };
const TextStyle subtitleStyle { TextSize::caption, TextWeight::regular, TextFace::standard };

} // namespace

CommandBarView::CommandBarView(CommandBarModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_field->setFrame(false);
    m_field->setFont(Theme::textFont(TextSize::title, TextWeight::regular, TextFace::standard));
    m_field->setPlaceholderText(QStringLiteral("Search apps"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    m_field->setGeometry(52, 0, barWidth - 52 - 18, fieldHeight);
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::textEdited, &m_model, &CommandBarModel::setQuery);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (const std::optional<CommandItem> item = m_model.selected(); item && m_model.activate(*item)) {
            Q_EMIT dismiss();
        }
    });
    connect(&m_model, &CommandBarModel::changed, this, &CommandBarView::modelChanged);
}

QSize CommandBarView::sizeHint() const
{
    const qsizetype rows = m_model.results().size();
    return QSize(barWidth, fieldHeight + (rows > 0 ? int(rows) * rowHeight + 8 : 0));
}

void CommandBarView::modelChanged()
{
    if (m_field->text() != m_model.query()) {
        m_field->setText(m_model.query());
    }
    updateGeometry();
    if (isWindow() || parentWidget()) {
        QWidget *top = window();
        top->resize(top->width(), sizeHint().height());
        resize(sizeHint());
    }
    update();
}

void CommandBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    QColor material = ThemeColor::canvas().resolve(scheme);
    material.setAlphaF(0.97f);
    painter.setPen(QPen(scheme == ColorScheme::dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 30), 1));
    painter.setBrush(material);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    SymbolCatalog::shared().draw(painter, QRectF(18, (fieldHeight - 22) / 2.0, 22, 22),
                                 QStringLiteral("magnifyingglass"), muted);

    const QList<CommandItem> &results = m_model.results();
    if (results.isEmpty()) {
        return;
    }
    QColor line = muted;
    line.setAlphaF(0.3f);
    painter.fillRect(QRectF(0, fieldHeight - 1, width(), 1), line);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const QRectF row(8, fieldHeight + 4 + i * rowHeight, width() - 16, rowHeight);
        const bool selected = i == m_model.selectedIndex();
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ThemeColor::electric().resolve(scheme));
            painter.drawRoundedRect(row, 8, 8);
        }
        const QColor ink = selected ? QColor(Qt::white) : primary;
        const QColor soft = selected ? QColor(255, 255, 255, 200) : muted;
        titleStyle.drawLine(painter,
                            QRectF(row.left() + 12, row.top() + 4, row.width() - 24, rowHeight / 2.0 - 2),
                            results.at(i).title, ink, Qt::AlignLeft);
        subtitleStyle.drawLine(
            painter, QRectF(row.left() + 12, row.center().y(), row.width() - 24, rowHeight / 2.0 - 4),
            results.at(i).subtitle, soft, Qt::AlignLeft);
    }
}

void CommandBarView::mouseReleaseEvent(QMouseEvent *event)
{
    const double y = event->position().y() - fieldHeight - 4;
    if (y < 0) {
        return;
    }
    const qsizetype index = qsizetype(y / rowHeight);
    const QList<CommandItem> &results = m_model.results();
    if (index >= 0 && index < results.size() && m_model.activate(results.at(index))) {
        Q_EMIT dismiss();
    }
}
