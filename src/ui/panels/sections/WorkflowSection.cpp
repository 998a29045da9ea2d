/*
 * Edits and runs a workflow, an ordered list of paths kept as one encoded option of the widget.
 * Adding and removing write a new list to the store or the operations and leave m_steps alone; the
 * panel's changed signal then runs evaluate(), which decodes the option and rebuilds the rows if
 * the list differs. A file system watcher covers the steps and their folders, so the rows'
 * "missing" marks are brought up to date as files come and go.
 */
#include "ui/panels/sections/WorkflowSection.h"

#include "model/configuration/WidgetOption.h"
#include "model/configuration/Workflow.h"
#include "platform/FilePicker.h"
#include "services/icons/NativeIconCache.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The step's icon, drawn at the row's size.
class WorkflowStepIcon : public QWidget
{
public:
    WorkflowStepIcon(QString path, QWidget *parent)
        : QWidget(parent)
        , m_path(std::move(path))
    {
        setFixedSize(WorkflowStepRow::iconSide, WorkflowStepRow::iconSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Asked of the shared cache at each paint, so the row keeps the path and no picture.
        NativeIconCache::shared().iconForFile(m_path).paint(&painter, rect());
    }

private:
    QString m_path;
};

// A name elided in the middle, so both its start and its extension stay readable.
class MiddleElidedLabel : public QLabel
{
public:
    MiddleElidedLabel(QString text, QWidget *parent)
        : QLabel(parent)
        , m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(20);
        // The text's own width does not count in the layout, so a long name cannot push the other
        // parts out of the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Holds the whole name, since the label may show a shortened one.
        setToolTip(m_full);
        setText(m_full);
    }

    const QString &fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Shortened from the full name each time, so a wider row shows more of it again.
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
    }

private:
    QString m_full;
};

} // namespace

// The position is the number shown and counts from 1, unlike the index that
// WorkflowSection::remove() takes.
WorkflowStepRow::WorkflowStepRow(int position, const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *number = new ToneLabel(QString::number(position), ThemeColor::muted(), this);
    number->setFont(
        Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::standard));
    number->setAlignment(Qt::AlignCenter);
    number->setFixedWidth(16);
    layout->addWidget(number);
    layout->addWidget(new WorkflowStepIcon(path, this));
    m_name = new MiddleElidedLabel(QFileInfo(path).fileName(), this);
    m_name->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    layout->addWidget(m_name, 1);
    m_missing = new ToneLabel(u"missing"_s, ThemeColor::redText(), this);
    m_missing->setFont(
        Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::medium, Theme::TextFace::standard));
    layout->addWidget(m_missing);
    // Sets the first state of the "missing" mark, so it must come after m_missing is made.
    check();
    // The symbol of the surrounding text's size.
    m_remove = new SymbolButton(u"minus.circle"_s, ThemeColor::muted(),
                                SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body)), this);
    m_remove->setToolTip(u"Remove"_s);
    m_remove->setAccessibleName(u"Remove"_s);
    layout->addWidget(m_remove);
    connect(m_remove, &QAbstractButton::clicked, this, &WorkflowStepRow::removeRequested);
}

bool WorkflowStepRow::isMissing() const
{
    // isHidden() tells whether the mark itself was hidden. isVisible() would also be false while
    // the panel around it is not shown, and so could not tell the two apart.
    return !m_missing->isHidden();
}

void WorkflowStepRow::check()
{
    // exists() follows symbolic links, so a link whose target is gone counts as missing.
    m_missing->setHidden(QFileInfo::exists(m_path));
}

QString WorkflowStepRow::name() const
{
    return static_cast<MiddleElidedLabel *>(m_name)->fullText();
}

QAbstractButton *WorkflowStepRow::removeButton() const
{
    return m_remove;
}

WorkflowSection::WorkflowSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_watcher(new QFileSystemWatcher(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_hint = mutedLabel(u"Add the apps and files this should open. One click opens all of them, in order."_s,
                        this);
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);

    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    m_scroll = new BoundedScroll(content, listLimit, this);
    layout->addWidget(m_scroll);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    m_addApps = new QPushButton(u"Add Apps…"_s, this);
    m_addFiles = new QPushButton(u"Add Files…"_s, this);
    m_run = new ProminentButton(u"Run Now"_s, this);
    buttons->addWidget(m_addApps);
    buttons->addWidget(m_addFiles);
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    layout->addLayout(buttons);

    connect(m_addApps, &QPushButton::clicked, this, [this] { addSteps(true); });
    connect(m_addFiles, &QPushButton::clicked, this, [this] { addSteps(false); });
    connect(m_run, &QPushButton::clicked, this, &WorkflowSection::run);
    connect(&m_panel, &WidgetPanel::changed, this, &WorkflowSection::evaluate);
    // Serves both of the watcher's signals. The rows are all checked, as the signal's path is not
    // used to find the one concerned.
    const auto recheck = [this] {
        for (WorkflowStepRow *row : std::as_const(m_rows)) {
            row->check();
        }
        // A watched file that went is no longer watched; one that came back is watched anew.
        watch();
    };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, recheck);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, recheck);
    evaluate();
}

void WorkflowSection::watch()
{
    QStringList wanted;
    for (const QString &step : std::as_const(m_steps)) {
        const QFileInfo info(step);
        // The folder is watched for a missing step too, since that is what reports its return.
        // With "/a/x.txt" gone, "/a" alone is watched; when the file is back, the folder's signal
        // runs the recheck and the file is added again.
        wanted << info.absolutePath();
        if (info.exists()) {
            wanted << info.absoluteFilePath();
        }
    }
    wanted.removeDuplicates();
    // The watcher is brought to the wanted set by difference, so paths that stay wanted are
    // watched without a break.
    QStringList stale = m_watcher->files() + m_watcher->directories();
    stale.removeIf([&wanted](const QString &path) { return wanted.contains(path); });
    // QFileSystemWatcher warns when it is given an empty list, hence this check and the one before
    // addPaths().
    if (!stale.isEmpty()) {
        m_watcher->removePaths(stale);
    }
    QStringList fresh = wanted;
    // Read again after the removal, so that it holds what is watched now. Paths that do not exist
    // cannot be watched and are left for a later call.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    fresh.removeIf(
        [&watched](const QString &path) { return watched.contains(path) || !QFileInfo::exists(path); });
    if (!fresh.isEmpty()) {
        m_watcher->addPaths(fresh);
    }
}

QStringList WorkflowSection::withAdded(const QStringList &steps, const QStringList &chosen)
{
    QSet<QString> present;
    for (const QString &step : steps) {
        // Compared in composed form, so a name with "é" as one character equals the same name
        // written as "e" and a combining accent. The list itself keeps the paths as they were
        // given.
        present.insert(step.normalized(QString::NormalizationForm_C));
    }
    QStringList result = steps;
    for (const QString &path : chosen) {
        if (!present.contains(path.normalized(QString::NormalizationForm_C))) {
            result.append(path);
        }
    }
    return result;
}

void WorkflowSection::addSteps(bool apps)
{
    FilePicker *picker = m_panel.store().environment().filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.multiple = true;
    request.applications = apps;
    request.filesAndFolders = !apps;
    request.prompt = u"Add"_s;
    if (!apps) {
        request.startFolder = QDir::homePath();
    }
    // The panel may close while the open panel is up: the choice still reaches the widget, read
    // afresh from the store, which outlives every panel.
    AppStore *store = &m_panel.store();
    const QUuid id = m_panel.id();
    // The callback holds the store and the id but not the section, and can call withAdded()
    // without one because it is static.
    picker->pick(request, [store, id](const QStringList &chosen) {
        // Runs on a later turn of the event loop, and with the store as its context it is dropped
        // if the store goes first.
        QTimer::singleShot(0, store, [store, id, chosen] {
            for (const DockWidget &widget : store->widgets()) {
                if (widget.id == id) {
                    // Decoded from the store at this moment and not taken from m_steps, so steps
                    // changed while the picker was open are kept. If the widget itself is gone,
                    // the loop finds no match and the choice is dropped.
                    const QStringList steps = Workflow::steps(widget.options.value(WidgetOption::steps));
                    store->set(id, WidgetOption::steps, Workflow::encode(withAdded(steps, chosen)));
                    return;
                }
            }
        });
    });
}

void WorkflowSection::remove(int position)
{
    // The position counts from 0; one outside the list is ignored.
    if (position < 0 || position >= m_steps.size()) {
        return;
    }
    // Works on a copy. Were m_steps changed here, evaluate() would find the new list equal to it,
    // return early and leave the old rows standing.
    QStringList rest = m_steps;
    rest.removeAt(position);
    m_panel.operations().set(m_panel.id(), WidgetOption::steps, Workflow::encode(rest));
}

void WorkflowSection::run()
{
    m_panel.operations().runWorkflow(m_steps);
}

void WorkflowSection::evaluate()
{
    const QStringList steps = Workflow::steps(m_panel.widget().options.value(WidgetOption::steps));
    // The first call must go through even when there are no steps: m_steps starts out empty and
    // would compare equal, and the hint, list and run button would not get their first visibility.
    if (m_evaluated && steps == m_steps) {
        return;
    }
    m_evaluated = true;
    m_steps = steps;
    SectionKit::clearRows(*m_list);
    // The recheck goes through m_rows, so pointers to rows cleared from the layout must not stay
    // in it.
    m_rows.clear();
    QWidget *content = m_list->parentWidget();
    for (int i = 0; i < m_steps.size(); ++i) {
        auto *row = new WorkflowStepRow(i + 1, m_steps.at(i), content);
        // The index is captured by value and stays right, because a change in the list rebuilds
        // all rows with new indices.
        connect(row, &WorkflowStepRow::removeRequested, this, [this, i] { remove(i); });
        m_list->addWidget(row);
        m_rows.append(row);
    }
    m_hint->setVisible(m_steps.isEmpty());
    m_scroll->setVisible(!m_steps.isEmpty());
    m_run->setVisible(!m_steps.isEmpty());
    // The content takes its new size first; updateGeometry() then has the layout ask the scroll
    // area again how much room it wants.
    content->adjustSize();
    m_scroll->updateGeometry();
    // Comes after m_steps is set, as watch() works out its paths from that list.
    watch();
}
