#include "ui/windows/WindowRowStack.h"

#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A row whose body is as tall as it is told, counting how often the stack measures it.
class MeasuredRow : public QWidget
{
public:
    explicit MeasuredRow(QWidget *parent)
        : QWidget(parent)
        , m_body(new QWidget(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_body->setFixedHeight(40);
        layout->addWidget(m_body);
    }

    void setBodyHeight(int height) { m_body->setFixedHeight(height); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        ++measured;
        return sizeHint().height();
    }
    QSize minimumSizeHint() const override
    {
        ++measured;
        return QWidget::minimumSizeHint();
    }

    mutable int measured = 0;

private:
    QWidget *m_body;
};

} // namespace

// How the window switcher stacks its rows.
class WindowRowStackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measuresOnlyTheRowsThatChanged();
};

// A long list is scrolled and its rows change one at a time: the stack places a new row and a
// row that changed its height without measuring the others again, and moves the rows below; a
// new width places every row.
void WindowRowStackTest::measuresOnlyTheRowsThatChanged()
{
    constexpr int spacing = 12;
    WindowRowStack stack(spacing);
    stack.resize(300, 400);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    QList<MeasuredRow *> rows;
    const auto append = [&] {
        auto *row = new MeasuredRow(&stack);
        stack.append(row);
        row->show();
        rows.append(row);
    };
    for (int i = 0; i < 30; ++i) {
        append();
    }
    QTest::qWait(20);
    const auto placesFollow = [&] {
        int top = 0;
        for (const MeasuredRow *row : std::as_const(rows)) {
            if (row->geometry() != QRect(0, top, 300, row->sizeHint().height())) {
                return false;
            }
            top += row->height() + spacing;
        }
        return stack.sizeHint().height() == top - spacing;
    };
    QVERIFY(placesFollow());

    const auto measuredBesides = [&](const MeasuredRow *changed) {
        int measured = 0;
        for (const MeasuredRow *row : std::as_const(rows)) {
            measured += row == changed ? 0 : row->measured;
        }
        return measured;
    };
    const auto forget = [&] {
        for (MeasuredRow *row : std::as_const(rows)) {
            row->measured = 0;
        }
    };

    // A row comes into view at the end, and the scroll area around the stack asks the stack's
    // minimum size again, as it does for each new row.
    forget();
    append();
    QTest::qWait(20);
    stack.minimumSizeHint();
    QCOMPARE(measuredBesides(rows.constLast()), 0);
    QVERIFY(placesFollow());

    // A row in the middle grows, and shrinks again.
    for (const int height : { 90, 40 }) {
        forget();
        MeasuredRow *changed = rows.at(10);
        changed->setBodyHeight(height);
        QTRY_COMPARE(changed->height(), height);
        QTest::qWait(20);
        stack.minimumSizeHint();
        QCOMPARE(measuredBesides(changed), 0);
        QVERIFY(placesFollow());
    }

    // A new width.
    stack.resize(260, 400);
    QTest::qWait(20);
    for (const MeasuredRow *row : std::as_const(rows)) {
        QCOMPARE(row->width(), 260);
    }
}

QTEST_MAIN(WindowRowStackTest)
#include "WindowRowStackTest.moc"
