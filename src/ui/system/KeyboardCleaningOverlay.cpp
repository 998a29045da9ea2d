/*
 * Covers the screens in black while a KeyboardCleaner is active and shows how long the lock still
 * lasts. KeyboardCleaningOverlays listens to the cleaner and makes or closes one
 * KeyboardCleaningOverlay per screen, and each overlay listens to the same cleaner for its
 * countdown. The finish button closes no window itself: it calls stop(), and the overlays go once
 * the cleaner reports that it is no longer active. Both classes keep a reference to the cleaner,
 * which has to outlive them.
 */
#include "ui/system/KeyboardCleaningOverlay.h"

#include "model/common/CountText.h"
#include "services/system/KeyboardCleaner.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolImage.h"
#include "ui/theme/Theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int symbolPoints = 60;

// An opacity below 1 gives a grey on the black ground, as the 0.7 of the hint about Escape does.
QLabel *whiteLabel(const QString &text, const QFont &font, double opacity, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, opacity));
    label->setPalette(palette);
    return label;
}

} // namespace

KeyboardCleaningOverlay::KeyboardCleaningOverlay(KeyboardCleaner &cleaner, QScreen *screen)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                  | Qt::WindowDoesNotAcceptFocus)
    , m_cleaner(cleaner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setScreen(screen);
    // The full geometry and not the available one, so panels and docks are covered too.
    setGeometry(screen->geometry());
    // The ground is black in either scheme, so the child widgets take the dark colours whatever
    // the system uses.
    setPalette(Theme::palette(ColorScheme::dark));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(22);
    layout->addStretch(1);
    // The keyboard symbol, in white, as large as text of its size.
    layout->addWidget(new SymbolImage(u"keyboard"_s, symbolPoints, ThemeColor(Qt::white), this), 0,
                      Qt::AlignHCenter);
    layout->addWidget(whiteLabel(u"Clean your keyboard"_s,
                                 Theme::font(Theme::NamedStyle::largeTitle, Theme::TextWeight::bold), 1,
                                 this));
    m_countdown = whiteLabel(QString(), Theme::font(Theme::NamedStyle::title3), 1, this);
    layout->addWidget(m_countdown);
    layout->addWidget(whiteLabel(u"Press Escape or click Finish to unlock."_s,
                                 Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular,
                                                 Theme::TextFace::standard),
                                 0.7, this));
    auto *finish = new ProminentButton(u"Finish Cleaning"_s, ProminentButton::Size::large, this);
    // Without focus the button is worked by the pointer alone, and a Space pressed while wiping
    // cannot set it off.
    finish->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(finish, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(finish, &QPushButton::clicked, &m_cleaner, &KeyboardCleaner::stop);
    connect(&m_cleaner, &KeyboardCleaner::changed, this, &KeyboardCleaningOverlay::evaluate);
    evaluate();
}

QString KeyboardCleaningOverlay::countdown(int seconds)
{
    return u"Keys are paused for "_s + CountText::of(seconds, u"second"_s, u"seconds"_s) + u'.';
}

void KeyboardCleaningOverlay::evaluate()
{
    m_countdown->setText(countdown(m_cleaner.remaining()));
}

// Filled by hand, as the window colour of the dark palette need not be black.
void KeyboardCleaningOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

KeyboardCleaningOverlays::KeyboardCleaningOverlays(KeyboardCleaner &cleaner, QObject *parent)
    : QObject(parent)
    , m_cleaner(cleaner)
{
    connect(&m_cleaner, &KeyboardCleaner::changed, this, &KeyboardCleaningOverlays::evaluate);
    // A lock already running when this object is made gets its overlays here.
    evaluate();
}

// Deletes at once, since close() would leave that to an event loop that may not run again.
// Overlays already gone are null here, and deleting null does nothing.
KeyboardCleaningOverlays::~KeyboardCleaningOverlays()
{
    for (const QPointer<KeyboardCleaningOverlay> &overlay : std::as_const(m_overlays)) {
        delete overlay.data();
    }
}

QList<KeyboardCleaningOverlay *> KeyboardCleaningOverlays::overlays() const
{
    QList<KeyboardCleaningOverlay *> result;
    for (const QPointer<KeyboardCleaningOverlay> &overlay : m_overlays) {
        if (overlay) {
            result.append(overlay);
        }
    }
    return result;
}

void KeyboardCleaningOverlays::evaluate()
{
    // changed also comes while the countdown runs. Whether the list is empty tells the start of a
    // lock from a later signal, so overlays are not made twice.
    if (m_cleaner.isActive() && m_overlays.isEmpty()) {
        // Displays connected during a lock get no overlay; the lock is short.
        for (QScreen *screen : QGuiApplication::screens()) {
            auto *overlay = new KeyboardCleaningOverlay(m_cleaner, screen);
            overlay->show();
            overlay->raise();
            m_overlays.append(overlay);
        }
    } else if (!m_cleaner.isActive() && !m_overlays.isEmpty()) {
        for (const QPointer<KeyboardCleaningOverlay> &overlay : std::as_const(m_overlays)) {
            if (overlay) {
                overlay->close();
            }
        }
        // Without this the list would keep null pointers and not be empty, and the next lock would
        // put up no overlays.
        m_overlays.clear();
    }
}
