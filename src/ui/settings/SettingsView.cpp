#include "ui/settings/SettingsView.h"

#include "store/AppStore.h"
#include "ui/shell/ShortcutRecorder.h"
#include "ui/system/DisplayIdentification.h"
#include "ui/theme/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::rounded));
    return label;
}

} // namespace

const QStringList &SettingsView::sections()
{
    static const QStringList names { QStringLiteral("General"),  QStringLiteral("Layout"),
                                     QStringLiteral("Screens"),  QStringLiteral("Dock"),
                                     QStringLiteral("Profiles"), QStringLiteral("Appearance"),
                                     QStringLiteral("Shortcuts"), QStringLiteral("Privacy"),
                                     QStringLiteral("About") };
    return names;
}

SettingsView::SettingsView(AppStore &store, const QString &section, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_sidebar(new QListWidget(this))
    , m_pages(new QStackedWidget(this))
{
    m_sidebar->addItems(sections());
    m_sidebar->setFixedWidth(200);
    for (const QString &name : sections()) {
        if (name == QLatin1String("Shortcuts")) {
            m_pages->addWidget(makeShortcuts());
            continue;
        }
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(heading(name));
        if (name == QLatin1String("Screens")) {
            // Tells which physical screen is which before the docks' screens are chosen.
            auto *identify = new QPushButton(QStringLiteral("Identify Displays"), page);
            connect(identify, &QPushButton::clicked, this, [] { DisplayIdentification::show(); });
            layout->addWidget(identify, 0, Qt::AlignLeft);
        }
        layout->addStretch();
        m_pages->addWidget(page);
    }
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_pages, 1);
    connect(m_sidebar, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    setSection(section);
}

QString SettingsView::section() const
{
    return sections().value(m_sidebar->currentRow());
}

void SettingsView::setSection(const QString &section)
{
    const qsizetype index = sections().indexOf(section);
    m_sidebar->setCurrentRow(int(std::max<qsizetype>(index, 0)));
}

QWidget *SettingsView::makeShortcuts()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Shortcuts")));
    auto *form = new QFormLayout;
    const DesktopOptions options = m_store.config().desktopOptions();

    struct Row
    {
        QString label;
        bool modifiersOnly;
        Shortcut shortcut;
        bool enabled;
        std::function<void(DesktopOptions &, const Shortcut &)> store;
        std::function<void(DesktopOptions &, bool)> enable;
    };
    const QList<Row> rows {
        { QStringLiteral("Show or hide the dock"), false, { options.shortcutKey, options.shortcutModifiers },
          options.dockShortcutEnabled,
          [](DesktopOptions &o, const Shortcut &s) {
              o.shortcutKey = s.key;
              o.shortcutModifiers = s.modifiers;
          },
          [](DesktopOptions &o, bool on) { o.dockShortcutEnabled = on; } },
        { QStringLiteral("Command bar"), false, { options.commandBarKey, options.commandBarModifiers },
          options.commandBarEnabled,
          [](DesktopOptions &o, const Shortcut &s) {
              o.commandBarKey = s.key;
              o.commandBarModifiers = s.modifiers;
          },
          [](DesktopOptions &o, bool on) { o.commandBarEnabled = on; } },
        { QStringLiteral("Switch profiles"), true, { 0, options.profileModifiers }, options.profileShortcutEnabled,
          [](DesktopOptions &o, const Shortcut &s) { o.profileModifiers = s.modifiers; },
          [](DesktopOptions &o, bool on) { o.profileShortcutEnabled = on; } },
    };
    for (const Row &row : rows) {
        auto *line = new QHBoxLayout;
        auto *enabled = new QCheckBox;
        enabled->setChecked(row.enabled);
        auto *recorder = new ShortcutRecorder(row.modifiersOnly);
        recorder->setShortcut(row.shortcut);
        line->addWidget(enabled);
        line->addWidget(recorder, 1);
        form->addRow(row.label, line);
        const auto save = row.store;
        connect(recorder, &ShortcutRecorder::recorded, this, [this, save](const Shortcut &shortcut) {
            DockConfiguration configuration = m_store.config();
            DesktopOptions desktop = configuration.desktopOptions();
            save(desktop, shortcut);
            configuration.setDesktopOptions(desktop);
            m_store.setConfig(configuration);
        });
        const auto enable = row.enable;
        connect(enabled, &QCheckBox::toggled, this, [this, enable](bool on) {
            DockConfiguration configuration = m_store.config();
            DesktopOptions desktop = configuration.desktopOptions();
            enable(desktop, on);
            configuration.setDesktopOptions(desktop);
            m_store.setConfig(configuration);
        });
    }
    layout->addLayout(form);
    layout->addStretch();
    return page;
}
