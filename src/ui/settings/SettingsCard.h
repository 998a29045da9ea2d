#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A card of the settings: an optional title above a rounded box, and an optional footnote below
// it. A title or footnote left empty takes no room. The box holds either rows, stacked so that
// they touch (a SettingsRow brings its own margins and separator), or content its caller lays
// out, padded on every side with its parts a little apart:
//
//     auto *card = new SettingsCard(u"Edge reveal"_s);          // rows
//     card->add(new SettingsRow(u"Reserve space"_s, {}, true, toggle));
//
//     auto *card = new SettingsCard(u"Included software"_s, {}, SettingsCard::Content::padded);
//     card->add(note);
//     card->add(button, Qt::AlignLeft);
//
// A card keeps no setting of its own; the controls in it read and write the store.
class SettingsCard : public QWidget
{
    Q_OBJECT

public:
    enum class Content
    {
        rows,
        padded,
    };

    explicit SettingsCard(const QString &title, const QString &footnote = QString(),
                          Content content = Content::rows, QWidget *parent = nullptr);

    // Appends to the box's stack, across its width unless an alignment is given.
    void add(QWidget *widget, Qt::Alignment alignment = {});

    QWidget *box() const { return m_box; }
    // The title as shown (in capitals); empty when the card has none.
    QString title() const;

private:
    QLabel *m_title = nullptr;
    QWidget *m_box;
    QVBoxLayout *m_content;
};
