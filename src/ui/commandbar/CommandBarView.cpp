#include "ui/commandbar/CommandBarView.h"

#include "services/commandbar/CommandBarModel.h"
#include "ui/commandbar/CommandBarList.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using Theme::TextFace;
using Theme::TextSize;
using Theme::TextWeight;

namespace {

constexpr double rowPadding = 16;
constexpr double rowSpacing = 12;
// The magnifying glass is drawn at 20 points.
const double glyphSide = SymbolCatalog::side(20);
constexpr double spinnerSide = 16;
constexpr int spinnerSpokes = 8;
constexpr int spinnerInterval = 1000 / 12;

} // namespace

CommandBarView::CommandBarView(CommandBarModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit(this))
    , m_list(new CommandBarList(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_field->setFrame(false);
    m_field->setFont(Theme::textFont(TextSize::largeTitle, TextWeight::regular, TextFace::standard));
    m_field->setPlaceholderText(QStringLiteral("Search apps, files, widgets, clipboard…"));
    m_field->setAccessibleName(QStringLiteral("Search"));
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    setFocusProxy(m_field);
    m_list->hide();

    connect(m_field, &QLineEdit::textEdited, &m_model, &CommandBarModel::setQuery);
    connect(m_field, &QLineEdit::returnPressed, this, &CommandBarView::activateSelected);
    connect(m_list, &CommandBarList::clicked, this, [this](int row) {
        m_model.setSelection(row);
        activateSelected();
    });
    connect(&m_model, &CommandBarModel::changed, this, &CommandBarView::modelChanged);
    m_spinner.setInterval(spinnerInterval);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % spinnerSpokes;
        update(spinnerRect().toAlignedRect());
    });
    modelChanged();
}

QSize CommandBarView::sizeHint() const
{
    const qsizetype rows = m_model.results().size();
    return QSize(barWidth, fieldHeight + (rows > 0 ? dividerHeight + CommandBarList::heightFor(rows) : 0));
}

void CommandBarView::setReduceMotion(bool reduceMotion)
{
    m_list->setReduceMotion(reduceMotion);
}

QRectF CommandBarView::spinnerRect() const
{
    return QRectF(barWidth - rowPadding - spinnerSide, (fieldHeight - spinnerSide) / 2, spinnerSide,
                  spinnerSide);
}

void CommandBarView::modelChanged()
{
    if (m_field->text() != m_model.query()) {
        m_field->setText(m_model.query());
    }
    const bool searching = m_model.isSearchingFiles();
    if (searching != m_spinner.isActive()) {
        if (searching) {
            m_spinnerStep = 0;
            m_spinner.start();
        } else {
            m_spinner.stop();
        }
    }
    const double fieldLeft = rowPadding + glyphSide + rowSpacing;
    const double fieldRight = searching ? spinnerRect().left() - rowSpacing : barWidth - rowPadding;
    m_field->setGeometry(QRectF(fieldLeft, 0, fieldRight - fieldLeft, fieldHeight).toRect());

    const QList<CommandItem> &results = m_model.results();
    m_list->setVisible(!results.isEmpty());
    m_list->setGeometry(0, fieldHeight + dividerHeight, barWidth, CommandBarList::heightFor(results.size()));
    m_list->setRows(results, m_model.selection());

    // The window follows the content, its top edge in place.
    const QSize size = sizeHint();
    if (isWindow()) {
        resize(size);
    } else if (QWidget *top = window(); top && top->size() != size) {
        top->resize(size);
    }
    updateGeometry();
    update();
}

void CommandBarView::activateSelected()
{
    const std::optional<CommandItem> item = m_model.selected();
    if (item && m_model.activate(*item)) {
        Q_EMIT dismiss();
    }
}

void CommandBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    const bool dark = scheme == ColorScheme::dark;
    const QColor muted = ThemeColor::muted().resolve(scheme);

    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QColor material = ThemeColor::canvas().resolve(scheme);
    material.setAlphaF(0.97f);
    painter.fillPath(surface, material);
    painter.strokePath(surface, QPen(dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 30), 1));

    SymbolCatalog::shared().draw(painter,
                                 QRectF(rowPadding, (fieldHeight - glyphSide) / 2, glyphSide, glyphSide),
                                 QStringLiteral("magnifyingglass"), muted);
    if (m_model.isSearchingFiles()) {
        paintSpinner(painter, muted);
    }
    if (!m_model.results().isEmpty()) {
        painter.fillRect(QRectF(0, fieldHeight, width(), dividerHeight),
                         dark ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 24));
    }
}

void CommandBarView::paintSpinner(QPainter &painter, const QColor &color) const
{
    // Spokes round the centre, the newest darkest, fading behind it as it turns.
    const QRectF box = spinnerRect();
    painter.save();
    painter.translate(box.center());
    for (int spoke = 0; spoke < spinnerSpokes; ++spoke) {
        const int age = (m_spinnerStep - spoke + spinnerSpokes) % spinnerSpokes;
        QColor ink = color;
        ink.setAlphaF(float(color.alphaF() * (1.0 - 0.8 * age / spinnerSpokes)));
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * M_PI * spoke / spinnerSpokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * box.width() * 0.22, direction * box.width() * 0.45);
    }
    painter.restore();
}
