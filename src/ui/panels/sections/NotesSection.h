#pragma once

#include <QString>
#include <QWidget>

class NoteEditor;
class QPlainTextEdit;
class WidgetPanel;

// A free text kept in the widget's "text" option: every edit is written at once through the
// store, which decides when the file is saved.
class NotesSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int editorHeight = 220;

    explicit NotesSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void evaluate();
    void edited();

    WidgetPanel &m_panel;
    NoteEditor *m_editor;
    // The option as last shown, so that a write the store drops does not undo the typing.
    QString m_shown;
    // The text this section last wrote.
    QString m_written;
};
