#include "ui/settings/OnboardingView.h"

#include "model/shell/Shortcut.h"
#include "store/AppStore.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Step
{
    const char *title;
    const char *text;
};

constexpr Step stepTexts[OnboardingView::steps] = {
    { "Welcome to Halvorn", "A second dock for your desktop: live widgets, your apps and everyday tools." },
    { "Choose a layout", "Pick where the dock sits. You can change it any time from the status icon." },
    { "You're all set", "Add widgets from the library, and open the command bar with %1." },
};

} // namespace

OnboardingView::OnboardingView(AppStore &store, int step, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_title(new QLabel(this))
    , m_text(new QLabel(this))
    , m_back(new QPushButton(QStringLiteral("Back"), this))
    , m_continue(new QPushButton(this))
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(
        Theme::textFont(Theme::TextSize::largeTitle, Theme::TextWeight::bold, Theme::TextFace::rounded));
    m_title->setAlignment(Qt::AlignCenter);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addStretch();
    buttons->addWidget(m_continue);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 48, 40, 32);
    layout->addStretch();
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] { show(m_step - 1); });
    connect(m_continue, &QPushButton::clicked, this, &OnboardingView::next);
    show(step);
}

void OnboardingView::show(int step)
{
    m_step = std::clamp(step, 0, steps - 1);
    m_title->setText(QString::fromUtf8(stepTexts[m_step].title));
    // The command bar's key as the settings hold it.
    const DesktopOptions options = m_store.config().desktopOptions();
    m_text->setText(
        QString::fromUtf8(stepTexts[m_step].text)
            .replace(QStringLiteral("%1"),
                     ShortcutText::title({ options.commandBarKey, options.commandBarModifiers }, false)));
    m_back->setVisible(m_step > 0);
    m_continue->setText(m_step == steps - 1 ? QStringLiteral("Start Using Halvorn")
                                            : QStringLiteral("Continue"));
}

void OnboardingView::next()
{
    if (m_step < steps - 1) {
        show(m_step + 1);
        return;
    }
    DockConfiguration configuration = m_store.config();
    configuration.onboardingComplete = true;
    m_store.setConfig(configuration);
    Q_EMIT finish();
}
