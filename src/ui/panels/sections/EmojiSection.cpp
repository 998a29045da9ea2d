#include "ui/panels/sections/EmojiSection.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EmojiSection::EmojiSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(Theme::defaultSpacing);
    grid->setVerticalSpacing(12);
    const QFont font
        = Theme::textFont(Theme::TextSize::largeTitle, Theme::TextWeight::regular, Theme::TextFace::standard);
    const QStringList &all = emoji();
    for (qsizetype index = 0; index < all.size(); ++index) {
        const QString character = all.at(index);
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setText(character);
        button->setFont(font);
        button->setToolTip(u"Copy "_s + character);
        button->setMinimumWidth(10);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this, character] { choose(character); });
        grid->addWidget(button, int(index / columns), int(index % columns));
        m_buttons.append(button);
    }
    layout->addLayout(grid);

    QLabel *caption = mutedLabel(u"Click an emoji to copy it."_s, this);
    caption->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(caption);
}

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
