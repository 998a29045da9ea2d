/*
 * Lays out the widgets once and then keeps them in step with the model by one path: each `changed`
 * signal runs modelChanged, which reads the model's state afresh and sets texts, visibility,
 * enabled buttons and colours. The buttons, the two key shortcuts and a dropped file just call the
 * model's operations; their effect comes back through that signal. The view holds the model by
 * reference and keeps no copy of its state, so the model must live at least as long as the view.
 */
#include "ui/icons/CustomAppIconPicker.h"

#include "model/common/DisplayText.h"
#include "ui/dock/CopyDrop.h"
#include "ui/icons/AppIconComparison.h"
#include "ui/icons/CustomAppIconModel.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int viewWidth = 520;
constexpr int inset = 16;

// Plain text is set because names and messages come from outside: QLabel otherwise guesses the
// format, and a file called `<b>x</b>.png` would be shown as markup.
QLabel *plainLabel(Theme::TextSize size, Theme::TextWeight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::textFont(size, weight, Theme::TextFace::standard));
    return label;
}

// Labels draw with WindowText and push buttons with ButtonText, so setting both lets one helper
// serve either. The palette change event goes to the widget given, not to its parent, so calling
// this on a child from changeEvent does not loop.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The file of a drop's first item; empty when that item is no local file. Later items are
// ignored.
QString droppedFile(const QMimeData *data)
{
    // The drag handlers read an empty result as a refusal, so null data, plain text and web links
    // need no checks of their own there.
    if (!data || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

} // namespace

CustomAppIconPicker::CustomAppIconPicker(CustomAppIconModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_icons(new AppIconComparison(model, this))
    , m_filename(plainLabel(Theme::TextSize::caption, Theme::TextWeight::medium, this))
    , m_background(new QPushButton(this))
    , m_progress(new Spinner(Spinner::Size::small, this))
    , m_reset(new QPushButton(QStringLiteral("Reset to Default"), this))
    , m_use(new QPushButton(QStringLiteral("Use This Picture"), this))
    , m_status(plainLabel(Theme::TextSize::caption, Theme::TextWeight::medium, this))
{
    setAcceptDrops(true);
    setFixedWidth(viewWidth);

    auto *name = plainLabel(Theme::TextSize::largeTitle, Theme::TextWeight::semibold, this);
    name->setText(DisplayText::clipped(m_model.appName()));
    auto *note = plainLabel(Theme::TextSize::caption, Theme::TextWeight::regular, this);
    note->setText(QStringLiteral("Only this dock changes. The application itself is left alone."));
    // modelChanged finds its grey labels by this object name; under another name the note would
    // keep the default text colour.
    note->setObjectName(QStringLiteral("muted"));
    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(name);
    header->addWidget(note);

    auto *choose = new QPushButton(QStringLiteral("Choose Picture…"), this);
    m_use->setDefault(true);
    // This red depends on the colour scheme and not on the model, so it is set here and again in
    // changeEvent rather than in modelChanged.
    setTextColour(m_reset, ThemeColor::redText().resolve(Theme::scheme(palette())));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(choose);
    buttons->addWidget(m_background);
    buttons->addWidget(m_progress);
    buttons->addStretch(1);
    buttons->addWidget(m_reset);
    buttons->addWidget(m_use);

    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_icons);
    layout->addWidget(m_filename);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    layout->addStretch(1);

    // The keyboard starts at the picture and goes along the buttons as they stand.
    setTabOrder(choose, m_background);
    // Each call puts its second widget after its first, so the pairs have to chain: choose,
    // background, reset, use. Hidden or disabled buttons keep their place in the chain and Tab
    // passes over them.
    setTabOrder(m_background, m_reset);
    setTabOrder(m_reset, m_use);
    choose->setFocus();

    connect(choose, &QPushButton::clicked, &m_model, &CustomAppIconModel::choose);
    // One button serves both directions. The model is asked at the moment of the click, so the
    // choice does not hang on the button's text.
    connect(m_background, &QPushButton::clicked, this, [this] {
        if (m_model.backgroundWasRemoved()) {
            m_model.keepBackground();
        } else {
            m_model.removeBackground();
        }
    });
    connect(m_reset, &QPushButton::clicked, &m_model, &CustomAppIconModel::reset);
    connect(m_use, &QPushButton::clicked, &m_model, &CustomAppIconModel::apply);
    // Return uses the picture, but only while the button could be pressed.
    for (const QKeySequence &key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        // Return and the keypad's Enter are different keys to Qt, hence one shortcut for each.
        // They work wherever the focus is within the active window, not just on the default
        // button.
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_use->isEnabled()) {
                m_use->click();
            }
        });
    }
    connect(&m_model, &CustomAppIconModel::changed, this, &CustomAppIconPicker::modelChanged);
    // The model signals changes, not the state it already has, so the first state is shown by
    // hand. It comes last because modelChanged uses the widgets made above.
    modelChanged();
}

// Works from the present state and not from what changed, so running it again with nothing new
// gives the same view.
void CustomAppIconPicker::modelChanged()
{
    const ColorScheme scheme = Theme::scheme(palette());
    const QColor muted = ThemeColor::muted().resolve(scheme);
    for (QLabel *label : findChildren<QLabel *>(QStringLiteral("muted"))) {
        setTextColour(label, muted);
    }

    const QString filename = m_model.filename();
    m_filename->setVisible(!filename.isEmpty());
    // Cut in the middle, so the start of the name and its extension stay readable. The room is 520
    // - 2 * 16 = 488 pixels; as the view's width is fixed, no resize has to cut it again.
    m_filename->setText(
        m_filename->fontMetrics().elidedText(filename, Qt::ElideMiddle, viewWidth - 2 * inset));
    m_filename->setToolTip(filename);

    const bool picked = m_model.original().has_value();
    const bool removed = m_model.backgroundWasRemoved();
    m_background->setVisible(picked);
    m_background->setText(removed ? QStringLiteral("Keep the Background")
                                  : QStringLiteral("Remove Background"));
    // Returning to the original stays possible while work is going on, but a removal cannot be
    // started on top of another: removed and working gives enabled, not removed and working gives
    // disabled.
    m_background->setEnabled(removed || !m_model.isWorking());
    m_progress->setBusy(m_model.isWorking() || m_model.isApplying());
    // One spinner stands for two jobs, so its accessible name tells them apart; the removal wins
    // if both are under way.
    m_progress->setAccessibleName(m_model.isWorking() ? QStringLiteral("Removing the background")
                                                      : QStringLiteral("Using the picture"));
    m_reset->setVisible(m_model.hasCustomIcon());
    // Needs a picture and no job in progress. The key shortcuts test this same enabled state, so
    // the condition lives in one place.
    m_use->setEnabled(m_model.chosen().has_value() && !m_model.isWorking() && !m_model.isApplying());

    m_status->setVisible(m_model.message().has_value());
    m_status->setText(m_model.message().value_or(QString()));
    setTextColour(m_status, m_model.hasFailed() ? ThemeColor::redText().resolve(scheme) : muted);
    // Just a repaint is requested: the comparison was given the model when it was made, so no
    // picture is handed over here.
    m_icons->update();
}

void CustomAppIconPicker::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty()) {
        CopyDrop::take(event);
    }
}

void CustomAppIconPicker::dragMoveEvent(QDragMoveEvent *event)
{
    // The same test as on entry, so the answer stays the same while the pointer moves within the
    // view.
    if (!droppedFile(event->mimeData()).isEmpty()) {
        CopyDrop::take(event);
    }
}

void CustomAppIconPicker::dropEvent(QDropEvent *event)
{
    const QString file = droppedFile(event->mimeData());
    // The path alone is not enough: nothing is loaded unless `take` also reports the drop as
    // taken.
    if (file.isEmpty() || !CopyDrop::take(event)) {
        return;
    }
    m_model.load(file);
}

void CustomAppIconPicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours were resolved for one scheme and stored in the widgets' palettes, so they do not
    // follow a switch between light and dark until they are set again.
    if (event->type() == QEvent::PaletteChange) {
        setTextColour(m_reset, ThemeColor::redText().resolve(Theme::scheme(palette())));
        modelChanged();
    }
}
