// Every control of every window the rendering check draws, and of the program's other windows,
// found the way a screen reader finds it: each one a person can reach is named.

#include "OtherWindows.h"
#include "store/AppStore.h"
#include "ui/diagnostics/Chrome.h"
#include "ui/diagnostics/Snapshot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <cmath>

namespace {

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

// "Class at x,y" of each control shown in `view` that is not named, as a screen reader reads it.
QStringList unnamed(QWidget &view)
{
    QStringList found;
    for (QWidget *widget : view.findChildren<QWidget *>()) {
        if (!isControl(widget) || !widget->isVisibleTo(&view) || !widget->isEnabled()
            || widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton *>(widget)) {
            continue;
        }
        // A combo box's own line edit and list are named through the combo box.
        if (qobject_cast<QComboBox *>(widget->parentWidget())) {
            continue;
        }
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible && accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            const QPoint at = widget->mapTo(&view, QPoint(0, 0));
            found.append(
                QStringLiteral("%1 \"%2\" at %3,%4")
                    .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                    .arg(at.x())
                    .arg(at.y()));
        }
    }
    return found;
}

} // namespace

class AccessibleNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyControlIsNamed()
    {
        Snapshot::Scene scene;
        QStringList found;
        for (const Chrome::Surface &surface : Chrome::surfaces() + OtherWindows::surfaces()) {
            const std::unique_ptr<QWidget> view = surface.make(scene.store(), ColorScheme::light);
            view->resize(int(std::ceil(surface.width)), int(std::ceil(surface.height)));
            for (const QString &finding : unnamed(*view)) {
                found.append(surface.name + QStringLiteral(": ") + finding);
            }
        }
        for (const QString &finding : std::as_const(found)) {
            qWarning().noquote() << finding;
        }
        QVERIFY2(found.isEmpty(), "unnamed controls, listed above");
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"
