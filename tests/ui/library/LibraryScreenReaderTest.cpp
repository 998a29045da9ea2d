#include "support/ScreenReader.h"
#include "support/TestStore.h"
#include "ui/library/LibraryCard.h"
#include "ui/library/WidgetLibraryView.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A screen reader's view of the library's cards through the desktop's accessibility bus: each
// element named "Add …", one a line, as its name, its role, its actions and its number of
// children apart by tabs.
const char *const reader = R"(
import sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi

pid = int(sys.argv[1])

def walk(node, depth):
    if node is None or depth > 16:
        return
    name = node.get_name() or ''
    if name.startswith('Add '):
        action = node.get_action_iface()
        actions = [action.get_action_name(i) for i in range(action.get_n_actions())] if action else []
        print('\t'.join([name, node.get_role_name(), ','.join(actions), str(node.get_child_count())]),
              flush=True)
        return
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), depth + 1)

desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_process_id() == pid:
        walk(application, 0)
)";

} // namespace

// What a screen reader finds in the widget library, read over the accessibility bus as Orca reads
// it, with the reader on before the library is first built, as in a session that runs one.
class LibraryScreenReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
        const QString refused = ScreenReader::startBus();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    // Every card, the first one built too, is one button named "Add " and its title, pressed by
    // its one action, its live tile no element of its own.
    void everyCardIsOneButton()
    {
        // The program takes up the bus once a window of it is shown.
        QWidget first;
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);

        TestStore test;
        AppStore &store = test.create();
        WidgetLibraryView view(store);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QList<LibraryCard *> cards = view.findChildren<LibraryCard *>();
        QVERIFY(!cards.isEmpty());

        QStringList elements;
        QTRY_VERIFY_WITH_TIMEOUT(
            (elements = ScreenReader::run(reader, { QString::number(QCoreApplication::applicationPid()) }))
                    .size()
                >= cards.size(),
            20000);
        for (const QString &element : std::as_const(elements)) {
            QCOMPARE(element.section(u'\t', 1), u"push button\tPress\t0"_s);
        }
        for (const LibraryCard *card : cards) {
            const QString name = card->accessibleName();
            QVERIFY2(std::any_of(elements.cbegin(), elements.cend(),
                                 [&](const QString &element) { return element.section(u'\t', 0, 0) == name; }),
                     qPrintable(name));
        }
    }
};

QTEST_MAIN(LibraryScreenReaderTest)
#include "LibraryScreenReaderTest.moc"
