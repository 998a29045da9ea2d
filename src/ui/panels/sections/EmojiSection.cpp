/*
 * Builds a grid of emoji buttons with a caption below it. A click passes through a lambda to
 * choose(), which copies the emoji and then stores it as an option of the panel's widget. The
 * buttons are created once, in list order, and keep no state of their own beyond the text, the
 * font and a fixed line height. That height comes from the text font, so rows stay equal whichever
 * font draws the emoji.
 */
#include "ui/panels/sections/EmojiSection.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A plain button: the emoji alone, a line of its text tall, dimmed while pressed.
class EmojiButton : public QAbstractButton
{
public:
    // The line height is measured from the font passed in, before setFont() swaps in the one that
    // presents the emoji; measured afterwards, it could differ from button to button.
    EmojiButton(const QString &emoji, const QFont &font, QWidget *parent)
        : QAbstractButton(parent)
        , m_line(int(std::ceil(QFontMetricsF(font).height())))
    {
        setText(emoji);
        // An emoji asked for in colour comes from the colour emoji font.
        setFont(Theme::presenting(font, emoji));
        setCursor(Qt::PointingHandCursor);
    }

    // A line of the text face, whichever font draws the emoji: every row is as tall.
    QSize sizeHint() const override
    {
        return { int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))), m_line };
    }
    // The small minimum width lets columns shrink below the emoji's own width in a narrow panel,
    // while the height never gives way.
    QSize minimumSizeHint() const override { return { 10, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = SectionKit::scheme(*this);
        if (hasFocus()) {
            painter.setPen(QPen(ThemeColor::electric().resolve(scheme), 1.5));
            // The inset is half the 1.5 pen, so the whole stroke stays inside the button and is
            // not cut at its edge.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
        // Set after the focus ring is drawn, so pressing dims the emoji and leaves the ring at
        // full strength.
        painter.setOpacity(isDown() ? 0.5 : 1);
        painter.setFont(font());
        painter.setPen(ThemeColor::primary().resolve(scheme));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    int m_line;
};

} // namespace

EmojiSection::EmojiSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);

    // Seven columns of one width, the default spacing apart, the rows 12 points apart.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(Theme::defaultSpacing);
    grid->setVerticalSpacing(12);
    for (int column = 0; column < columns; ++column) {
        grid->setColumnStretch(column, 1);
    }
    const QFont font
        = Theme::textFont(Theme::TextSize::largeTitle, Theme::TextWeight::regular, Theme::TextFace::standard);
    const QStringList &all = emoji();
    // Fills row by row: with seven columns, index 9 lands in row 1, column 2.
    for (qsizetype index = 0; index < all.size(); ++index) {
        const QString character = all.at(index);
        auto *button = new EmojiButton(character, font, this);
        button->setToolTip(u"Copy "_s + character);
        button->setAccessibleName(character);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The emoji is captured by value, because the loop's variable is gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, character] { choose(character); });
        grid->addWidget(button, int(index / columns), int(index % columns));
        m_buttons.append(button);
    }
    layout->addLayout(grid);

    QLabel *caption = mutedLabel(u"Click an emoji to copy it."_s, this);
    caption->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(caption);
}

// Built on first use and kept for the life of the program, so the returned reference stays valid.
const QStringList &EmojiSection::emoji()
{
    static const QStringList list {
        u"\U0001F600"_s,   u"\U0001F60E"_s,   u"\U0001F979"_s, u"\U0001F602"_s,   u"\U0001F970"_s,
        u"\U0001F914"_s,   u"\U0001FAE1"_s,   u"\U0001F44D"_s, u"\U0001F44F"_s,   u"\U0001F64C"_s,
        u"\U0001F64F"_s,   u"\u2764\uFE0F"_s, u"\U0001F525"_s, u"\u2728"_s,       u"\U0001F389"_s,
        u"\U0001F680"_s,   u"\U0001F4A1"_s,   u"\u2705"_s,     u"\u2615\uFE0F"_s, u"\U0001F4BB"_s,
        u"\U0001F33F"_s,   u"\U0001F98A"_s,   u"\U0001F408"_s, u"\U0001F415"_s,   u"\U0001F308"_s,
        u"\u26A1\uFE0F"_s, u"\U0001F3B5"_s,   u"\U0001F355"_s,
    };
    return list;
}

void EmojiSection::choose(const QString &emoji)
{
    SectionKit::copy(emoji);
    m_panel.store().set(m_panel.id(), WidgetOption::emoji, emoji);
}
