/*
 * Lets the user record a voice memo, open the memo folder and browse the memos. A click on the
 * record button only asks the panel's operations to toggle; the store's recordingChanged signal
 * then leads to evaluate(), which brings the status line, the button and the memo list in line
 * with the store. The store holds the recording state, and the copies in the button and the list
 * are set from it.
 */
#include "ui/panels/sections/VoiceSection.h"

#include "model/common/AtomicFile.h"
#include "platform/Opener.h"
#include "platform/media/VoiceRecorder.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/VoiceLibraryView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The record button: white text on red while recording, on the accent colour otherwise.
class RecordButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // The repaint is asked for because paintEvent() picks the fill from this flag.
    void setRecording(bool recording)
    {
        m_recording = recording;
        setText(recording ? u"Stop Recording"_s : u"Record Voice Memo"_s);
        update();
    }

    QSize sizeHint() const override
    {
        // Leaves 12 pixels on the left and right and 6 above and below, as the text is drawn
        // centred: a text of 120 by 16 asks for 144 by 28.
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        return { text.width() + 24, text.height() + 12 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeColor tint = m_recording ? ThemeColor::hue(ThemeColor::Hue::red) : ThemeColor::electric();
        QColor fill = tint.resolve(SectionKit::scheme(*this));
        QColor ink = Qt::white;
        // Disabled as the other prominent buttons: a faint tint, the title in the accent as text.
        if (!isEnabled()) {
            fill.setAlphaF(0.14f);
            ink = ThemeColor::electricText().resolve(SectionKit::scheme(*this));
        } else if (isDown()) {
            // A factor of 120 divides the colour's brightness by 1.2, so a value of 240 becomes
            // 200 while the button is held down.
            fill = fill.darker(120);
        }
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, fill);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_recording = false;
};

} // namespace

VoiceSection::VoiceSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);
    m_status = mutedLabel(QString(), this);
    // The sentence said while the sound server is away is longer than the panel is wide.
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_record = new RecordButton(this);
    layout->addWidget(m_record, 0, Qt::AlignLeft);
    m_folder = new QPushButton(u"Open Voice Memos Folder"_s, this);
    layout->addWidget(m_folder, 0, Qt::AlignLeft);
    AppStore &store = m_panel.store();
    // The list gets the store's flag at once, so the evaluate() at the end of this constructor
    // finds no change in it and the first reading waits until the list is shown.
    m_library = new VoiceLibraryView(store.paths().voiceMemosFolder(), store.isRecording(), this);
    layout->addWidget(m_library);

    connect(m_record, &QPushButton::clicked, this, [this] { m_panel.operations().toggleRecording(); });
    connect(m_folder, &QPushButton::clicked, this, &VoiceSection::openFolder);
    connect(m_library, &VoiceLibraryView::revealRequested, this, [this](const QString &path) {
        // Without an opener in the environment the click does nothing.
        if (Opener *opener = m_panel.store().environment().opener) {
            opener->reveal(path);
        }
    });
    connect(&store, &AppStore::recordingChanged, this, &VoiceSection::evaluate);
    evaluate();
}

void VoiceSection::openFolder()
{
    const QString folder = m_panel.store().paths().voiceMemosFolder();
    // Usually there already, and owner-only as the memos are; a folder that cannot be made is
    // opened all the same.
    try {
        AtomicFile::makeFolders(folder);
    } catch (const PosixError &failure) {
        // A failure goes to the log alone, and the code below still runs.
        qCWarning(lcShell) << "The Voice Memos folder could not be made:" << failure.what();
    }
    if (Opener *opener = m_panel.store().environment().opener) {
        opener->openFolder(folder);
    }
}

void VoiceSection::evaluate()
{
    const bool recording = m_panel.store().isRecording();
    // The wait for the server goes before the recording state in the status line. The button and
    // the list below follow the recording flag in either case.
    if (m_panel.store().captures().isWaitingForServer()) {
        m_status->setText(VoiceRecorder::awaySentence);
    } else {
        m_status->setText(recording ? u"Recording microphone audio…"_s : u"Record a local voice memo."_s);
    }
    // The cast holds because the constructor makes m_record a RecordButton; the header knows it as
    // a plain QPushButton.
    static_cast<RecordButton *>(m_record)->setRecording(recording);
    m_library->setRecording(recording);
}
