/*
 * Lays out a picture above a button and a note, and keeps the picture in step with the store. A
 * click only asks the store to load; the picture changes when photoChanged runs evaluate, which
 * the constructor also calls once so that a photo already loaded shows at once.
 */
#include "ui/panels/sections/PhotoSection.h"

#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PhotoSection::PhotoSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_picture);
    m_show = new QPushButton(u"Show latest photo…"_s, this);
    layout->addWidget(m_show, 0, Qt::AlignLeft);
    QLabel *note = mutedLabel(u"Shows the newest picture in your Pictures folder."_s, this);
    note->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(note);
    connect(m_show, &QPushButton::clicked, this, [this] { m_panel.store().loadPhoto(); });
    connect(&m_panel.store(), &AppStore::photoChanged, this, &PhotoSection::evaluate);
    evaluate();
}

void PhotoSection::evaluate()
{
    const std::optional<QImage> &photo = m_panel.store().photo();
    // A null image counts as no photo: the label is hidden and its old pixmap stays in it unseen.
    m_picture->setVisible(photo && !photo->isNull());
    if (!photo || photo->isNull()) {
        return;
    }
    // Whole inside the panel's width and at most 280 points high.
    const int width = int(WidgetPanel::panelWidth - 2 * WidgetPanel::margin);
    // A photo smaller than the box is enlarged to fit it.
    const QSize size = photo->size().scaled(width, pictureLimit, Qt::KeepAspectRatio);
    // The pixmap holds device pixels: at a ratio of 2, a size of 200 by 100 is drawn from 400 by
    // 200 pixels and still takes 200 by 100 in the layout.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap
        = QPixmap::fromImage(photo->scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_picture->setPixmap(pixmap);
}
