#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <functional>
#include <stdexcept>
#include <utility>

// A value that JSON cannot carry (an infinite or not-a-number number).
class EncodingError : public std::runtime_error
{
public:
    explicit EncodingError(const QString &message);
};

// The one writer of every JSON file and report the program writes: pretty-printed with two
// spaces per level, `"key" : value`, members sorted without regard to letter case and with
// runs of digits compared by value, "/" escaped as "\/", arrays in their order.
namespace JsonWriter {

QByteArray write(const QJsonValue &value);

// The member order of written objects: negative when a sorts before b.
int compareKeys(QStringView a, QStringView b);

// One member of an object: its key and what writes its value into the stream.
struct Member
{
    QStringView key;
    std::function<void()> write;
};
using Members = QVarLengthArray<Member, 32>;

// Writes values straight into bytes, in the layout of write(), without building a QJsonValue
// first. Records write themselves through it.
class Stream
{
public:
    // The bytes written so far; the stream is empty afterwards.
    QByteArray take() { return std::exchange(m_out, {}); }

    void null();
    void boolean(bool value);
    // Whole numbers exactly, also beyond the 53 bits a double holds.
    void integer(qint64 value);
    // Throws EncodingError for infinity and not-a-number.
    void number(double value);
    // UTF-8; half of a surrogate pair as its \u escape, so that it reads back as it was.
    void string(QStringView text);
    void value(const QJsonValue &value);
    void strings(const QStringList &list);
    void stringMap(const QMap<QString, QString> &map);
    // The members in any order: they are written sorted. The keys must differ.
    void object(Members &members);

    // Each item in list order, written by writeItem(item).
    template<typename List, typename WriteItem>
    void array(const List &items, WriteItem writeItem)
    {
        container('[', ']', items.size(), [&](qsizetype i) { writeItem(items.at(i)); });
    }

private:
    template<typename WriteItem>
    void container(char open, char close, qsizetype count, WriteItem writeItem)
    {
        m_out += open;
        m_out += '\n';
        if (count == 0) {
            m_out += '\n';
        }
        ++m_level;
        for (qsizetype i = 0; i < count; ++i) {
            indent();
            writeItem(i);
            m_out += i + 1 < count ? ",\n" : "\n";
        }
        --m_level;
        indent();
        m_out += close;
    }

    void indent();
    void key(QStringView key);

    QByteArray m_out;
    int m_level = 0;
};

} // namespace JsonWriter
