#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class WidgetPanel;

// Connects a Gemini usage widget to a local history: the Gemini CLI's recordings folder, or an
// OpenCode or Hermes database file, picked in the open panel and stored in the widget's options.
// It reads nothing from disk itself.
class GeminiHistoryConnect : public QWidget
{
    Q_OBJECT

public:
    explicit GeminiHistoryConnect(WidgetPanel &panel, QWidget *parent = nullptr);

    // The selected source: "geminiCLI", "openCode" or "hermes".
    QString source() const { return m_source; }
    void setSource(const QString &source);
    QAbstractButton *segment(const QString &source) const;
    QLabel *pickerLabel() const { return m_pickerLabel; }
    QLabel *descriptionLabel() const { return m_description; }
    QPushButton *chooseButton() const { return m_choose; }

    static QString description(const QString &source);
    // Asks for the folder or database of the selected source and stores the choice.
    void choose();

private:
    void showSource();

    WidgetPanel &m_panel;
    QString m_source;
    QLabel *m_pickerLabel;
    QList<QPair<QString, QAbstractButton *>> m_segments;
    QLabel *m_description;
    QPushButton *m_choose;
};
