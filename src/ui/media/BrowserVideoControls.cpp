/*
 * Lets the user switch the live preview on and off and shows its state. The constructor builds the
 * widgets once; after that clicks go to the preview service, and evaluate() sets what is visible,
 * usable and written whenever either service signals a change. Both services are held by
 * reference, so they must outlive the section.
 */
#include "ui/media/BrowserVideoControls.h"

#include "model/common/DisplayText.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaService.h"
#include "ui/media/BrowserVideoImage.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Theme.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

ToneLabel *browserVideoCaption(const ThemeColor &color, QWidget *parent)
{
    auto *label = new ToneLabel(QString(), color, parent);
    label->setFont(Theme::font(Theme::NamedStyle::caption));
    label->setWordWrap(true);
    // Wrapped over as many lines as it needs, never cut.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace

BrowserVideoControls::BrowserVideoControls(MediaService &media, BrowserVideoPreview &preview, QWidget *parent)
    : QWidget(parent)
    , m_media(media)
    , m_preview(preview)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_picture = new BrowserVideoImage(preview, this);
    m_picture->setFixedHeight(pictureHeight);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_picture);
    m_stop = new QPushButton(tr("Stop Video Preview"), this);
    m_stop->setFlat(true);
    layout->addWidget(m_stop, 0, Qt::AlignLeft);
    // The stop button is plain text; the enable button keeps the ordinary button's frame.
    m_enable = new QPushButton(tr("Enable Live Video Preview…"), this);
    layout->addWidget(m_enable, 0, Qt::AlignLeft);

    m_explanation = browserVideoCaption(ThemeColor::muted(), this);
    m_explanation->setText(explanation());
    layout->addWidget(m_explanation);
    // Outside text: shown as it comes, never looked up.
    m_error = browserVideoCaption(ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_error);

    connect(m_stop, &QPushButton::clicked, this, &BrowserVideoControls::stopPreview);
    connect(m_enable, &QPushButton::clicked, this, &BrowserVideoControls::enablePreview);
    connect(&m_preview, &BrowserVideoPreview::changed, this, &BrowserVideoControls::evaluate);
    connect(&m_media, &MediaService::changed, this, &BrowserVideoControls::evaluate);
    // No signal reports the state that already holds, so it is read once here; without this the
    // picture and both buttons would all show until the first change.
    evaluate();
}

QString BrowserVideoControls::explanation()
{
    return tr("Captures the selected browser’s window to show a live preview of its YouTube video. Up to 15 "
              "frames per second stay in memory and are never saved or uploaded. Capture pauses when the "
              "selected window changes or fresh metadata is unavailable.");
}

void BrowserVideoControls::enablePreview()
{
    // A direct call bypasses the check a click gets from a disabled button, so it is made here,
    // against the state evaluate() last set.
    if (!m_enable->isEnabled()) {
        return;
    }
    m_preview.enable();
    // The preview may still be off after enable(), so its state is asked again before a reading is
    // passed on.
    if (m_preview.isEnabled()) {
        m_preview.refresh(m_media.snapshot(), m_media.source());
    }
}

void BrowserVideoControls::stopPreview()
{
    // The message is emptied last, so one set during the two calls before it goes too.
    m_preview.clear();
    m_preview.setEnabled(false);
    m_preview.setError(QString());
}

void BrowserVideoControls::evaluate()
{
    const bool on = m_preview.isEnabled();
    // Through its show and hide events the picture also joins or leaves the preview's viewers.
    m_picture->setVisible(on);
    m_stop->setVisible(on);
    m_enable->setVisible(!on);
    // With a connected source that is not a browser the button stays visible but greyed out.
    m_enable->setEnabled(m_media.isConnected() && MediaSources::isBrowser(m_media.source()));
    m_error->setText(DisplayText::clipped(m_preview.error()));
    m_error->setVisible(!m_preview.error().isEmpty());
}
