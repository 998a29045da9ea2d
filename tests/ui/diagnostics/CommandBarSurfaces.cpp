#include "ui/diagnostics/CommandBarSurfaces.h"

#include "platform/Clock.h"
#include "platform/Opener.h"
#include "platform/Pasteboard.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/commandbar/CommandBarModel.h"
#include "services/commandbar/CommandBarOperations.h"
#include "store/AppStore.h"
#include "ui/commandbar/CommandBarList.h"
#include "ui/commandbar/CommandBarView.h"
#include "ui/theme/ThemeColor.h"

#include <QMimeData>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The applications every rendered bar ranks: enough names starting with "c" to fill the list.
QList<CommandSources::App> fixedApps()
{
    QList<CommandSources::App> apps;
    for (const QString &name : { u"Calculator"_s, u"Calendar"_s, u"Camera"_s, u"Characters"_s, u"Chess"_s,
                                 u"Clocks"_s, u"Contacts"_s, u"Console"_s, u"Color Picker"_s,
                                 u"Connections"_s, u"Cartridges"_s, u"Cozy"_s, u"Text Editor"_s }) {
        apps.append({ u"/usr/share/applications/org.example."_s + name.toLower().remove(u' ') + u".desktop"_s,
                      name });
    }
    return apps;
}

// What the rendered bars read: the fixed applications and no clipboard history. They are never
// carried out, so asking for anything does nothing.
class FixedOperations : public CommandBarOperations
{
public:
    explicit FixedOperations(const QString &dataFolder)
        : m_dataFolder(dataFolder)
        , m_clipboard(dataFolder)
    {
    }

    QList<CommandSources::App> apps() const override { return m_apps; }
    bool clipboardEnabled() const override { return false; }
    ClipboardStore &clipboard() const override { return m_clipboard; }
    void addWidget(const QString &) override { }
    QString dataFolder() const override { return m_dataFolder; }
    // Nothing opens an address, as on a desktop without a browser.
    bool openAddress(const QUrl &) override { return false; }

private:
    QList<CommandSources::App> m_apps = fixedApps();
    QString m_dataFolder;
    mutable ClipboardStore m_clipboard;
};

class InertOpener : public Opener
{
public:
    bool reveal(const QString &) override { return false; }

protected:
    bool openDocument(const QString &) override { return false; }
    bool openDirectory(const QString &) override { return false; }
    bool startEntry(const QString &, const QStringList &) override { return false; }
};

class InertPasteboard : public Pasteboard
{
public:
    qint64 changeCount() const override { return 0; }
    std::unique_ptr<PasteboardReader> reader(const std::atomic_bool &) const override { return nullptr; }
    void write(QMimeData *contents) override { delete contents; }
    void setText(const QString &) override { }
};

class HeldWork : public ScheduledWork
{ };

// Holds the work the bar schedules instead of running it: the pause before a file search ends
// only when the surface says so, and nothing turns while the picture is taken.
class HeldClock : public Clock
{
public:
    QDateTime now() const override { return Clock::system().now(); }
    std::chrono::steady_clock::time_point monotonic() const override { return Clock::system().monotonic(); }
    std::chrono::milliseconds sinceBoot() const override { return Clock::system().sinceBoot(); }
    std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds, std::function<void()> work) override
    {
        held.append(std::move(work));
        return std::make_unique<HeldWork>();
    }

    QList<std::function<void()>> held;
};

// A command bar of its own, typed into; it fills the surface.
class BarSurface : public QWidget
{
public:
    BarSurface(AppStore &store, const QString &query)
        : m_operations(store.paths().dataFolder)
        , m_model(m_operations, m_opener, m_pasteboard, m_clock,
                  // A folder that is not there: a walk of it finds nothing at once.
                  store.paths().dataFolder + u"/command-bar-home"_s)
        , m_view(new CommandBarView(m_model, m_clock, this))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_model.recompute();
        m_model.setQuery(query);
    }

    // Keeps a file search under way for as long as the surface lives: each walk of the missing
    // folder ends at once, and the next starts.
    void keepSearching()
    {
        if (m_clock.held.isEmpty()) {
            return;
        }
        const std::function<void()> search = m_clock.held.constLast();
        QObject::connect(&m_model, &CommandBarModel::changed, this, [this, search] {
            if (!m_model.isSearchingFiles()) {
                search();
            }
        });
        search();
    }

private:
    FixedOperations m_operations;
    InertOpener m_opener;
    InertPasteboard m_pasteboard;
    HeldClock m_clock;
    CommandBarModel m_model;
    CommandBarView *m_view;
};

double barHeight(qsizetype rows)
{
    return CommandBarView::fieldHeight
        + (rows > 0 ? CommandBarView::dividerHeight + CommandBarList::heightFor(rows) : 0);
}

Chrome::Surface bar(const QString &name, const QString &query, qsizetype rows, bool searching = false)
{
    return Chrome::Surface {
        u"CommandBar-"_s + name,
        double(CommandBarView::barWidth),
        barHeight(rows),
        // A full list scrolls on beyond the bar's bottom edge.
        CommandBarList::contentHeight(rows) > CommandBarList::maximumHeight,
        [query, searching](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
            auto surface = std::make_unique<BarSurface>(store, query);
            if (searching) {
                surface->keepSearching();
            }
            return surface;
        },
    };
}

// The rows whose icon falls back to a symbol: an item without a symbol of its own draws
// "sparkle", an app or a file without a path the muted "doc"; then "sparkle" once more,
// highlighted.
QList<CommandItem> fallbackRows()
{
    CommandItem sparkle;
    sparkle.id = u"widget:unknown"_s;
    sparkle.kind = CommandItem::Kind::widget;
    sparkle.title = u"Unknown widget"_s;
    sparkle.subtitle = u"Add to dock"_s;
    sparkle.payload = u"unknown"_s;
    CommandItem doc;
    doc.id = u"file:"_s;
    doc.kind = CommandItem::Kind::file;
    doc.title = u"Untitled"_s;
    doc.subtitle = u"No path"_s;
    return { sparkle, doc, sparkle };
}

} // namespace

namespace CommandBarSurfaces {

QList<Chrome::Surface> surfaces()
{
    QList<Chrome::Surface> result {
        // Just opened: the field alone, its placeholder showing.
        bar(u"empty"_s, QString(), 0),
        // Nothing matches: the web search alone, in a list 56 high.
        bar(u"one"_s, u"qqqqzz"_s, 1),
        // A full list, cut at 360 and scrolled beyond.
        bar(u"full"_s, u"c"_s, 12),
        bar(u"symbols"_s, u"arrow"_s, 12),
        // The spinner at the field's end while the home folder is searched.
        bar(u"searching"_s, u"qqqqzz"_s, 1, true),
    };
    const QList<CommandItem> rows = fallbackRows();
    // The list alone, with room below it as the bar's rounded bottom would give.
    const int listHeight = CommandBarList::contentHeight(rows.size());
    result.append({ u"CommandBar-fallback-icons"_s, double(CommandBarView::barWidth),
                    double(listHeight) + CommandBarView::cornerRadius, false,
                    [rows, listHeight](AppStore &, ColorScheme) -> std::unique_ptr<QWidget> {
                        auto view = std::make_unique<QWidget>();
                        auto *list = new CommandBarList(Clock::system(), view.get());
                        list->setFixedHeight(listHeight);
                        auto *layout = new QVBoxLayout(view.get());
                        layout->setContentsMargins(0, 0, 0, 0);
                        layout->addWidget(list);
                        layout->addStretch();
                        list->setRows(rows, 2);
                        return view;
                    } });
    return result;
}

} // namespace CommandBarSurfaces
