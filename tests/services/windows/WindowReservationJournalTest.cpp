#include "services/windows/WindowReservationJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

QByteArray records(int count)
{
    QByteArrayList list;
    for (int index = 0; index < count; ++index) {
        list.append(
            QByteArray(R"({"pid":)") + QByteArray::number(index + 1)
            + R"(,"launch":700000000.25,"number":7,"original":[[0,0],[800,600]],"adjusted":[[0,40],[800,560]]})");
    }
    return '[' + list.join(',') + ']';
}

QByteArray padded(QByteArray json, qsizetype size)
{
    return json + QByteArray(size - json.size(), ' ');
}

} // namespace

class WindowReservationJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
};

void WindowReservationJournalTest::load_data()
{
    QTest::addColumn<std::optional<QByteArray>>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("count");

    const QString tooLarge = "Window recovery journal is too large.";
    const QString undecodable = "Window recovery journal could not be decoded.";
    const QString invalid = "Invalid window recovery journal.";

    QTest::newRow("missing file") << std::optional<QByteArray>() << QString() << 0;
    QTest::newRow("empty journal") << std::optional<QByteArray>("[]") << QString() << 0;
    QTest::newRow("two records") << std::optional<QByteArray>(records(2)) << QString() << 2;
    QTest::newRow("exactly the size limit")
        << std::optional<QByteArray>(padded(records(1), 1'000'000)) << QString() << 1;
    QTest::newRow("one byte over the size limit")
        << std::optional<QByteArray>(padded(records(1), 1'000'001)) << tooLarge << 0;
    QTest::newRow("exactly 500 records") << std::optional<QByteArray>(records(500)) << QString() << 500;
    QTest::newRow("501 records") << std::optional<QByteArray>(records(501)) << invalid << 0;
    QTest::newRow("not JSON") << std::optional<QByteArray>("not json") << undecodable << 0;
    QTest::newRow("empty file") << std::optional<QByteArray>("") << undecodable << 0;
    QTest::newRow("object instead of array") << std::optional<QByteArray>("{}") << undecodable << 0;
    QTest::newRow("numbers instead of records") << std::optional<QByteArray>("[1,2]") << undecodable << 0;
}

void WindowReservationJournalTest::load()
{
    QFETCH(std::optional<QByteArray>, content);
    QFETCH(QString, error);
    QFETCH(int, count);

    QTemporaryDir folder;
    const QString path = folder.filePath("window-recovery.json");
    if (content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(*content), content->size());
    }

    const WindowReservationJournal journal(path);

    QCOMPARE(journal.file(), path);
    QCOMPARE(journal.error().value_or(QString()), error);
    QCOMPARE(journal.records().size(), count);
    if (!content) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    // Whatever happened, the file stays exactly as it was.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), *content);
}

QTEST_GUILESS_MAIN(WindowReservationJournalTest)
#include "WindowReservationJournalTest.moc"
