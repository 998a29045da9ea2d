/*
 * Shows one permission as a settings row whose trailing part is one of three things: an Allowed
 * label, a button that has the probes reveal the permission, or a note that it is not available.
 * All three are built once in the constructor, and showAnswer() chooses by visibility. ask() gets
 * the answer asynchronously, passes it to showAnswer() and emits answered().
 */
#include "ui/settings/PermissionRow.h"

#include "model/settings/SettingsMetrics.h"
#include "platform/PermissionProbes.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// "Allowed" after its check mark, both in green at the type scale's 11 points, the word with the
// letter spacing of that size.
QWidget *allowedLabel(QWidget *parent)
{
    const ThemeColor green = ThemeColor::hueText(ThemeColor::Hue::green);
    auto *label = new QWidget(parent);
    auto *line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(SettingsMetrics::permissionLabelSpacing);
    // The mark measures the word's 11 points, as text of that size would.
    auto *mark = new SymbolImage(u"checkmark.circle.fill"_s, Theme::pointSize(Theme::TextSize::caption),
                                 green, label);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    auto *word = new ToneLabel(u"Allowed"_s, green, label);
    word->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::medium, Theme::TextFace::standard));
    line->addWidget(word, 0, Qt::AlignVCenter);
    label->setAccessibleName(u"Allowed"_s);
    return label;
}

// The trailing part holds the three states; one shows at a time.
QWidget *stateHolder()
{
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(SettingsMetrics::permissionAccessorySpacing);
    return holder;
}

} // namespace

PermissionRow::PermissionRow(Permission permission, bool first, PermissionProbes *probes, QWidget *parent)
    : SettingsRow(Permissions::title(permission), Permissions::explanation(permission), first, stateHolder(),
                  parent)
    , m_permission(permission)
    , m_probes(probes)
{
    // The cast relies on stateHolder(), passed to the base as the accessory, having given it a
    // QHBoxLayout.
    auto *line = static_cast<QHBoxLayout *>(this->accessory()->layout());
    m_allowed = allowedLabel(this->accessory());
    m_open = new QPushButton(u"Open Settings…"_s, this->accessory());
    m_open->setAccessibleName(u"Open Settings for "_s + Permissions::title(permission));
    m_unavailable = mutedLabel(u"Not available on this desktop"_s, this->accessory());
    line->addWidget(m_allowed);
    line->addWidget(m_open);
    line->addWidget(m_unavailable);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_probes) {
            m_probes->reveal(m_permission);
        }
    });
    // Puts the row in a single state while the answer is awaited; all three parts would show
    // otherwise.
    showAnswer(std::nullopt);
    ask();
}

QString PermissionRow::state() const
{
    // isHidden() reads the part's own flag, so this works even before the row is on screen, when
    // isVisible() would be false.
    if (!m_allowed->isHidden()) {
        return u"Allowed"_s;
    }
    return m_open->isHidden() ? m_unavailable->text() : m_open->text();
}

void PermissionRow::showAnswer(std::optional<bool> granted)
{
    m_granted = granted;
    // No answer counts as not allowed: then the button shows if the probes can reveal this
    // permission, and the note if they cannot or there are no probes.
    const bool allowed = granted.value_or(false);
    const bool canOpen = m_probes && m_probes->canReveal(m_permission);
    m_allowed->setVisible(allowed);
    m_open->setVisible(!allowed && canOpen);
    m_unavailable->setVisible(!allowed && !canOpen);
}

QCoro::Task<> PermissionRow::ask()
{
    if (!m_probes) {
        co_return;
    }
    // Guards the code after co_await, where this object may already be deleted; the row is reached
    // only through self there.
    const QPointer<PermissionRow> self(this);
    QCoro::Task<std::optional<bool>> asking = m_probes->granted(m_permission);
    const std::optional<bool> answer = co_await asking;
    // The row may have gone while the desktop answered.
    if (self) {
        self->showAnswer(answer);
        Q_EMIT self->answered();
    }
}
