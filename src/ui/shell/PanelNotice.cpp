/*
 * Shows the store's error as a strip inside a panel. The store holds the message and this widget
 * mirrors it: each errorChanged leads to follow(), which shows, replaces or hides the text. The
 * background is painted here, inset to match the layout's margins.
 */
#include "ui/shell/PanelNotice.h"

#include "model/common/DisplayText.h"
#include "model/shell/WidgetPanelPlacement.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

PanelNotice::PanelNotice(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_text(new ToneLabel(QString(), ThemeColor::primary(), this))
{
    const int margin = int(WidgetPanelPlacement::contentMargin);
    auto *row = new QHBoxLayout(this);
    // The margins count from the widget's edge, while the painted box is inset by the content
    // margin at the sides and half of it at the bottom. The 10 and 6 are therefore the space
    // inside the box.
    row->setContentsMargins(margin + 10, 10, margin + 6, 10 + margin / 2);
    row->setSpacing(8);
    auto *symbol = new SymbolButton(u"exclamationmark.triangle.fill"_s,
                                    ThemeColor::hue(ThemeColor::Hue::orange), 14, this);
    symbol->setFocusPolicy(Qt::NoFocus);
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    auto *close = new SymbolButton(u"xmark"_s, ThemeColor::muted(), 12, this);
    close->setToolTip(u"Dismiss"_s);
    close->setAccessibleName(u"Dismiss the message"_s);
    // Only the store is changed here; the strip goes away when errorChanged reaches follow().
    connect(close, &QAbstractButton::clicked, this, [this] { m_store.setError(std::nullopt); });
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    // An explicit hide keeps the strip from appearing along with its parent before there is a
    // message.
    hide();
    connect(&m_store, &AppStore::errorChanged, this, &PanelNotice::follow);
}

QString PanelNotice::text() const
{
    return isHidden() ? QString() : m_text->text();
}

void PanelNotice::follow()
{
    const std::optional<QString> message = m_store.error();
    // A cleared error is handled before the window check, so the strip is also hidden while the
    // panel is put away and does not return with an old message.
    if (!message) {
        hide();
        return;
    }
    // A message from before the panel opened, or from elsewhere while it was put away, is the
    // status panel's to keep.
    if (!window()->isVisible()) {
        return;
    }
    m_text->setText(DisplayText::clipped(*message));
    show();
}

void PanelNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = WidgetPanelPlacement::contentMargin;
    QColor fill = ThemeColor::hue(ThemeColor::Hue::orange).resolve(Theme::scheme(palette()));
    fill.setAlphaF(0.14f);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(margin, 0, -margin, -margin / 2), 8, 8);
    painter.fillPath(box, fill);
}
