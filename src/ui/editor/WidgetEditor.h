#pragma once

#include "model/configuration/DockWidget.h"

#include <QWidget>

class AppStore;
class EditorDraft;
class FilePicker;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// Edits one widget on a draft: its display name, its options and, for connected widgets, its
// connection and credential. Cancel (Escape) drops the draft; Save (Return) checks it, writes a
// typed credential to the keyring, hands the widget to the store, fetches its data again where it
// shows remote data, and asks for the window to close. A refused save keeps the window open with
// the reason under the options. While the keyring takes its time, the editor stays usable and
// Save reads "Saving…"; a save whose editor was closed meanwhile still reaches the store.
class WidgetEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 510;

    // The Codex chooser is offered only with a file picker.
    WidgetEditor(AppStore &store, const DockWidget &original, FilePicker *files = nullptr,
                 QWidget *parent = nullptr);

    const DockWidget &original() const { return m_original; }
    EditorDraft &draft() const { return *m_draft; }
    // The reason the last save was refused; empty before any.
    QString error() const;

    // Connected widgets have the taller form.
    static int contentHeight(const QString &kind);

    void save();
    void cancel();
    // A save waits for the keyring.
    bool isSaving() const { return m_saving; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildFields();
    // Shows a refusal in the message line and scrolls the line into view.
    void showError(const QString &message);
    // The keyring has the credential, or failed with `failure`.
    void credentialSaved(const DockWidget &draft, const QString &failure);
    // Whether the configuration takes the draft; shows its refusal when not.
    bool accepted(const DockWidget &draft);
    // Hands the checked draft to the store and closes.
    void apply(const DockWidget &draft);

    AppStore &m_store;
    FilePicker *m_files;
    const DockWidget m_original;
    EditorDraft *m_draft;
    QScrollArea *m_scroll;
    QLineEdit *m_title;
    QVBoxLayout *m_column;
    QWidget *m_fields = nullptr;
    QLabel *m_error;
    QPushButton *m_save;
    bool m_saving = false;
};
