/*
 * Builds all three pages at once between a shared header and footer, and moves through them by
 * showing one and hiding the others. A choice goes one way round: a control hands the store its
 * change, the store's configChanged runs follow(), and follow() sets buttons, texts and switches
 * from what the store holds. So the controls show the stored state, not the last click. showStep()
 * is where the step changes after construction, and next() marks onboarding complete. The store is
 * held by reference and must outlive the view.
 */
#include "ui/settings/OnboardingView.h"

#include "model/settings/OnboardingMetrics.h"
#include "model/shell/MenuBarSummary.h"
#include "services/handover/DesktopDock.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/AppIconView.h"
#include "ui/settings/OnboardingParts.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/ThemeColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct StepText
{
    QString title;
    QString subtitle;
};

// The step must lie in 0 to steps - 1, since it indexes the array unchecked. showStep() clamps
// before calling, and showSubtitle() uses m_step, which starts at 0 and is then set only by that
// clamp.
const StepText &stepText(int step)
{
    // The last subtitle stays empty because showSubtitle() takes that step's text from
    // completeSubtitle(), which depends on the configuration.
    static const StepText texts[OnboardingView::steps] = {
        { u"Welcome to Halvorn"_s, u"A second dock of live widgets, beside the one you already have."_s },
        { u"Where should it sit?"_s,
          u"Your dock is live at the bottom of the screen. Pick a layout and watch it move."_s },
        { u"Ready"_s, QString() },
    };
    return texts[step];
}

// Where Settings is reached on this desktop: the status icon's menu where the icon is shown,
// else the dock's own menu.
QString completeSubtitle(const DockConfiguration &configuration)
{
    // Both must hold: with the option on but no system tray in the session, there is no icon to
    // point to, so the text names the dock's right-click menu.
    const bool statusIcon
        = configuration.desktopOptions().showMenuBarIcon && QSystemTrayIcon::isSystemTrayAvailable();
    return statusIcon
        ? u"Two choices worth making now. Everything else is in Settings, from the status icon."_s
        : u"Two choices worth making now. Everything else is in Settings, from the dock's right-click menu."_s;
}

// The warning under the layouts that hand the desktop dock's auto-hide over, or the status
// panel's note where there is no desktop dock to hand over.
QString warningText(DockLayout layout)
{
    // Looked up once, on the first call, and kept for the life of the process.
    static const bool desktopDock = DesktopDock::session() != DesktopDock::Kind::none;
    if (const std::optional<QString> note = handOverNote(layout, desktopDock)) {
        return *note;
    }
    return u"This one changes your desktop dock's auto-hide setting while Halvorn runs. It is put back when "
           u"you switch layouts or quit."_s;
}

QVBoxLayout *stack(QWidget *page, int spacing, int top, int paddingX)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(paddingX, top, paddingX, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The order matters: the pages come before the first follow(), which uses the labels and switches
// that makeLayouts() and makeComplete() create, and showStep() comes last, so that it hides the
// pages that are not wanted and replaces the subtitle follow() set for step 0.
OnboardingView::OnboardingView(AppStore &store, int step, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_icon(new AppIconView(OnboardingMetrics::iconSide, this))
    , m_title(textLabel(QString(), Theme::TextSize::largeTitle, Theme::TextWeight::bold,
                        Theme::TextFace::standard, this))
    , m_subtitle(textLabel(QString(), Theme::TextSize::body, Theme::TextWeight::regular,
                           Theme::TextFace::standard, this))
    , m_dots(new PageDots(steps, this))
    , m_back(new QPushButton(u"Back"_s, this))
    , m_continue(new BlueCapsule(QString(), this))
{
    // As tall as that where the screen has room; on a shorter one the free space of each step
    // closes up before anything scrolls.
    setFixedWidth(OnboardingMetrics::width);
    setMaximumHeight(OnboardingMetrics::height);
    setAutoFillBackground(false);

    m_icon->setFixedSize(OnboardingMetrics::iconSide, OnboardingMetrics::iconSide);
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_subtitle->setFixedWidth(OnboardingMetrics::subtitleWidth);

    m_header = new QVBoxLayout;
    QVBoxLayout *header = m_header;
    header->setContentsMargins(OnboardingMetrics::headerPaddingX, OnboardingMetrics::headerTopWelcome,
                               OnboardingMetrics::headerPaddingX, 0);
    header->setSpacing(OnboardingMetrics::headerSpacing);
    header->addWidget(m_icon, 0, Qt::AlignHCenter);
    header->addWidget(m_title, 0, Qt::AlignHCenter);
    header->addWidget(m_subtitle, 0, Qt::AlignHCenter);

    // Listed in step order, since showStep() shows the page whose index equals the step.
    m_pages = { makeWelcome(), makeLayouts(), makeComplete() };

    m_back->setFlat(true);
    // In the window's own face, not the desktop's button font.
    m_back->setFont(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    muteBack();
    m_back->setCursor(Qt::PointingHandCursor);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(Theme::defaultSpacing);
    buttons->addWidget(m_back);
    buttons->addStretch();
    buttons->addWidget(m_continue);
    // Back takes no room away on the welcome step.
    QSizePolicy keep = m_back->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(keep);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(OnboardingMetrics::footerPadding, 0, OnboardingMetrics::footerPadding,
                               OnboardingMetrics::footerPadding);
    footer->setSpacing(OnboardingMetrics::footerSpacing);
    footer->addWidget(m_dots, 0, Qt::AlignHCenter);
    footer->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    for (QWidget *page : std::as_const(m_pages)) {
        // Every page has the same stretch, and a hidden widget takes no room in a layout, so the
        // one shown gets the height left between header and footer.
        layout->addWidget(page, 1);
    }
    layout->addLayout(footer);

    connect(m_back, &QPushButton::clicked, this, [this] { showStep(m_step - 1); });
    connect(m_continue, &QPushButton::clicked, this, &OnboardingView::next);
    // The primary button is the window's default: Return and Enter press it.
    for (const QKeySequence &key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut. Both go
        // through click(), and so take the same path to next() as the mouse.
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, m_continue, &QPushButton::click);
    }
    connect(&m_store, &AppStore::configChanged, this, &OnboardingView::follow);
    follow();
    showStep(step);
}

// Defined here because the header only forward-declares BlueCapsule; turning it into a QPushButton
// pointer needs the full class.
QPushButton *OnboardingView::primaryButton() const
{
    return m_continue;
}

QWidget *OnboardingView::makeWelcome()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = stack(page, OnboardingMetrics::notesSpacing, 0, OnboardingMetrics::notesPaddingX);
    layout->addStretch();
    layout->addWidget(
        new OnboardingNote(u"lock.shield.fill"_s, u"Everything stays on this computer"_s,
                           u"No account and no telemetry. A widget contacts a service only once "
                           u"you connect it."_s,
                           page));
    layout->addWidget(
        new OnboardingNote(u"hand.raised.fill"_s, u"Nothing is asked for in advance"_s,
                           u"Calendar, Microphone and the rest are requested when you switch on a "
                           u"feature that needs them — not now."_s,
                           page));
    layout->addStretch();
    return page;
}

QWidget *OnboardingView::makeLayouts()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = stack(page, OnboardingMetrics::layoutsSpacing, OnboardingMetrics::layoutsTop,
                                OnboardingMetrics::layoutsPaddingX);

    auto *row = new QHBoxLayout;
    row->setSpacing(OnboardingMetrics::layoutButtonSpacing);
    row->addStretch();
    for (const DockLayout choice : allDockLayouts()) {
        auto *button = new LayoutButton(choice, page);
        button->setFixedSize(button->sizeHint());
        // Works on a copy of the current configuration, so the other settings are kept. The click
        // does not check the button, whose nextCheckState() is empty; the mark moves when follow()
        // compares each button with the stored layout.
        connect(button, &LayoutButton::clicked, this, [this, choice] {
            DockConfiguration configuration = m_store.config();
            configuration.layout = choice;
            m_store.setConfig(std::move(configuration));
        });
        row->addWidget(button);
        m_layoutButtons.append(button);
    }
    row->addStretch();
    layout->addLayout(row);

    auto *caption = new QWidget(page);
    caption->setFixedWidth(OnboardingMetrics::captionWidth);
    auto *captionLines = new QVBoxLayout(caption);
    captionLines->setContentsMargins(0, 0, 0, 0);
    captionLines->setSpacing(OnboardingMetrics::captionSpacing);
    m_layoutTitle = textLabel(QString(), Theme::TextSize::heading, Theme::TextWeight::semibold,
                              Theme::TextFace::standard, caption);
    m_layoutTitle->setAlignment(Qt::AlignCenter);
    m_layoutDetail = SettingsText::detail(QString(), caption);
    m_layoutDetail->setAlignment(Qt::AlignCenter);
    captionLines->addWidget(m_layoutTitle);
    captionLines->addWidget(m_layoutDetail);
    layout->addWidget(caption, 0, Qt::AlignHCenter);

    m_warningRow = new QWidget(page);
    m_warningRow->setFixedWidth(OnboardingMetrics::captionWidth);
    auto *warning = new QHBoxLayout(m_warningRow);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(OnboardingMetrics::captionSpacing);
    const ThemeColor orange = ThemeColor::hueText(ThemeColor::Hue::orange);
    // A button class used as a plain picture: it takes no focus and lets the mouse through, but
    // keeps a name for assistive technologies.
    auto *symbol = new SymbolButton(u"exclamationmark.triangle.fill"_s, orange,
                                    Theme::pointSize(Theme::TextSize::micro) * 1.2, m_warningRow);
    symbol->setFocusPolicy(Qt::NoFocus);
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    symbol->setAccessibleName(u"Warning"_s);
    warning->addWidget(symbol, 0, Qt::AlignTop);
    m_warning = new ToneLabel(QString(), orange, m_warningRow);
    m_warning->setFont(
        Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard));
    m_warning->setWordWrap(true);
    warning->addWidget(m_warning, 1);
    layout->addWidget(m_warningRow, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget *OnboardingView::makeComplete()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = stack(page, OnboardingMetrics::completeSpacing, OnboardingMetrics::completeTop,
                                OnboardingMetrics::completePaddingX);
    auto *card = new SettingsCard(QString());
    m_login = new SettingsSwitch(u"Open at login"_s, card);
    // Goes through login() and not setConfig(), and the request can be refused. follow() is called
    // directly to bring the switch back to the stored value, and blocks the switch's signals
    // meanwhile, so the correction does not come back here as a new request.
    connect(m_login, &SettingsSwitch::toggled, this, [this](bool on) {
        m_store.login(on);
        // A refusal leaves the setting as it was; the switch shows it again.
        follow();
    });
    m_liveApps = new SettingsSwitch(u"Show running apps"_s, card);
    connect(m_liveApps, &SettingsSwitch::toggled, this, [this](bool on) {
        DockConfiguration configuration = m_store.config();
        configuration.liveApps = on;
        m_store.setConfig(std::move(configuration));
    });
    card->add(new SettingsRow(u"Open at login"_s, u"Your dock is there when you sign in."_s, true, m_login));
    card->add(new SettingsRow(
        u"Show running apps"_s,
        u"Add apps to the dock while they are running, the way the desktop dock does."_s, false, m_liveApps));
    layout->addWidget(card);
    layout->addStretch();
    return page;
}

// Brings what depends on the step into line with it: texts, icon, top margin, pages, Back and the
// dots. It can be given any number: with three steps, -1 becomes 0 and 5 becomes 2, so the step
// always indexes a real page.
void OnboardingView::showStep(int step)
{
    m_step = std::clamp(step, 0, steps - 1);
    const StepText &text = stepText(m_step);
    m_title->setText(text.title);
    showSubtitle();
    m_icon->setVisible(m_step == 0);
    QMargins margins = m_header->contentsMargins();
    margins.setTop(m_step == 0 ? OnboardingMetrics::headerTopWelcome : OnboardingMetrics::headerTop);
    m_header->setContentsMargins(margins);
    for (int index = 0; index < m_pages.size(); ++index) {
        m_pages[index]->setVisible(index == m_step);
    }
    m_back->setVisible(m_step > 0);
    m_continue->setText(m_step == steps - 1 ? u"Start Using It"_s : u"Continue"_s);
    m_continue->updateGeometry();
    m_dots->setCurrent(m_step);
}

// Called from showStep() and from follow(), since the last step's text also changes with the
// status icon option.
void OnboardingView::showSubtitle()
{
    m_subtitle->setText(m_step == steps - 1 ? completeSubtitle(m_store.config()) : stepText(m_step).subtitle);
    // A wrapped label is not asked for its height at its width by the window's layout.
    m_subtitle->setMinimumHeight(m_subtitle->heightForWidth(OnboardingMetrics::subtitleWidth));
}

// Sets the controls from the store and writes nothing back. It runs once in the constructor, on
// each configChanged, and after a login request.
void OnboardingView::follow()
{
    const DockConfiguration &configuration = m_store.config();
    showSubtitle();
    for (LayoutButton *button : std::as_const(m_layoutButtons)) {
        button->setSelected(button->layout() == configuration.layout);
    }
    m_layoutTitle->setText(title(configuration.layout));
    m_layoutDetail->setText(detail(configuration.layout));
    // The text is set for every layout, shown or not. It has to be in place before the heights are
    // measured below, or the row would keep room for the previous layout's lines.
    m_warning->setText(warningText(configuration.layout));
    m_warningRow->setVisible(handsOver(configuration.layout));
    // Wrapped text is not asked for its height at its width by the window's layout: each
    // description and warning keeps room for all its lines.
    m_layoutDetail->setMinimumHeight(m_layoutDetail->heightForWidth(OnboardingMetrics::captionWidth));
    m_warningRow->setMinimumHeight(m_warningRow->heightForWidth(OnboardingMetrics::captionWidth));
    {
        // Without the blocker, setChecked() with a new value would emit toggled, and its handler
        // would call login() on the store as if the user had moved the switch.
        const QSignalBlocker quiet(m_login);
        m_login->setChecked(configuration.launchAtLogin);
    }
    const QSignalBlocker quiet(m_liveApps);
    m_liveApps->setChecked(configuration.liveApps);
}

// The view fills its own background, since auto-fill is off. The colour is resolved at each paint,
// so a repaint after a change of scheme picks up the new one.
void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::canvas().resolve(SectionKit::scheme(*this)));
}

void OnboardingView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // muteBack() copies a colour into the button's own palette, so it has to be copied again when
    // the view's palette changes. It sets the button's palette and not the view's, so it does not
    // lead back here.
    if (event->type() == QEvent::PaletteChange) {
        muteBack();
    }
}

void OnboardingView::muteBack()
{
    // A push button draws its text in the button text colour, whatever its foreground role.
    QPalette muted = m_back->palette();
    muted.setColor(QPalette::ButtonText, palette().color(QPalette::PlaceholderText));
    m_back->setPalette(muted);
}

// From step 0 it shows 1 and asks for the docks; from 1 it shows 2; from 2 it completes. Going
// back to the welcome step and forward again emits dockWanted() again.
void OnboardingView::next()
{
    if (m_step < steps - 1) {
        showStep(m_step + 1);
        // Tested after showStep(), so 1 means the welcome step has just been left.
        if (m_step == 1) {
            Q_EMIT dockWanted();
        }
        return;
    }
    // Read fresh from the store, so the layout and switches chosen earlier are kept. The flag is
    // handed to the store before finish() is emitted, so that a receiver can rely on it.
    DockConfiguration configuration = m_store.config();
    configuration.onboardingComplete = true;
    m_store.setConfig(std::move(configuration));
    Q_EMIT finish();
}

void OnboardingView::setReduceMotion(bool reduceMotion)
{
    for (LayoutButton *button : std::as_const(m_layoutButtons)) {
        button->setReduceMotion(reduceMotion);
    }
}
