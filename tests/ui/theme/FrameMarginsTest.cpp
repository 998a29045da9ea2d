#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/AppsSection.h"
#include "ui/panels/sections/FilesSection.h"
#include "ui/panels/sections/TodoSection.h"
#include "ui/settings/ShortcutsSection.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/theme/Appearance.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A shown view and the label in it whose room is measured.
struct Shown
{
    std::shared_ptr<void> view;
    QLabel *label = nullptr;
};
using Show = std::function<Shown()>;

// A widget of the kind in the panel's own window, shown at the height it fits itself to.
Shown panelLabel(const QString &kind, const std::function<QLabel *(QWidget &)> &label)
{
    struct View
    {
        TestStore t;
        std::unique_ptr<WidgetPanelWindow> window;
    };
    auto view = std::make_shared<View>();
    AppStore &store = view->t.create();
    store.add(kind);
    view->window = std::make_unique<WidgetPanelWindow>(store, store.widgets().constLast());
    view->window->show();
    return { view, label(*view->window->panel().content()) };
}

// The room between the label's edges and the text it draws, as drawn.
QMarginsF textRoom(QLabel &label)
{
    PaintRecorder recorder(label.size());
    QPainter painter(&recorder);
    label.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    QRectF text;
    for (const PaintRecorder::Mark &mark : recorder.marks()) {
        if (mark.kind == PaintRecorder::Mark::Kind::text) {
            text = text.united(mark.rect);
        }
    }
    return { text.left(), text.top(), label.width() - text.right(), label.height() - text.bottom() };
}

} // namespace

Q_DECLARE_METATYPE(Show)

// Labels given room around their text in code keep it on the panel as it is shown: a frame works
// its contents margins out again when it is first polished, which dropped margins larger than the
// size a widget has before it is laid out.
class FrameMarginsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::prepareApplication(); }

    void labelsKeepTheirRoomOnceShown_data()
    {
        QTest::addColumn<Show>("show");
        QTest::addColumn<QMargins>("room");
        QTest::newRow("to-do list's empty text") << Show([] {
            return panelLabel(u"quickTodo"_s,
                              [](QWidget &w) { return qobject_cast<TodoSection *>(&w)->emptyLabel(); });
        }) << QMargins(0, 24, 0, 24);
        QTest::newRow("file shelf's empty text") << Show([] {
            return panelLabel(u"fileShelf"_s,
                              [](QWidget &w) { return qobject_cast<FilesSection *>(&w)->emptyLabel(); });
        }) << QMargins(0, 20, 0, 20);
        QTest::newRow("empty text of a folder not yet chosen") << Show([] {
            return panelLabel(u"folderLauncher"_s,
                              [](QWidget &w) { return qobject_cast<FilesSection *>(&w)->emptyLabel(); });
        }) << QMargins(0, 20, 0, 20);
        QTest::newRow("app folder's heading") << Show([] {
            return panelLabel(u"appFolder"_s,
                              [](QWidget &w) { return qobject_cast<AppsSection *>(&w)->heading(); });
        }) << QMargins(0, 5, 0, 0);
        QTest::newRow("shortcut's key chip") << Show([] {
            struct View
            {
                TestStore t;
                std::unique_ptr<ShortcutsSection> section;
            };
            auto view = std::make_shared<View>();
            view->section = std::make_unique<ShortcutsSection>(view->t.create());
            view->section->resize(600, 900);
            view->section->show();
            QLabel *chip = nullptr;
            for (QLabel *label : view->section->findChildren<QLabel *>()) {
                if (label->text() == "Ctrl+W"_L1) {
                    chip = label;
                }
            }
            return Shown { view, chip };
        }) << QMargins(7, 7, 7, 7);
    }

    void labelsKeepTheirRoomOnceShown()
    {
        QFETCH(Show, show);
        QFETCH(QMargins, room);

        const Shown shown = show();
        QVERIFY(shown.label);
        QTRY_VERIFY(shown.label->isVisible());
        // The panel's window fits its height to the content once a folder's listing is in.
        const auto roomy = [&room](const QMarginsF &drawn) {
            const auto side
                = [](double drawnRoom, int given) { return given == 0 || drawnRoom >= given - 0.5; };
            return side(drawn.left(), room.left()) && side(drawn.top(), room.top())
                && side(drawn.right(), room.right()) && side(drawn.bottom(), room.bottom());
        };
        QTRY_VERIFY_WITH_TIMEOUT(roomy(textRoom(*shown.label)), 2000);
    }
};

QTEST_MAIN(FrameMarginsTest)
#include "FrameMarginsTest.moc"
