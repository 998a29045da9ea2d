#pragma once

class EditorDraft;
class FilePicker;
class QVBoxLayout;
class QWidget;

// The connection form of a widget of the integration family: the connection picker, what the
// chosen service reads and needs, the service's own options, the form of a generic JSON address,
// the credential field and the dashboard address. Laid out afresh from the draft whenever a
// choice changes which parts apply.
namespace EditorConnectionFields {

// The Codex chooser is offered only with a file picker.
void build(EditorDraft &draft, FilePicker *files, QVBoxLayout *column, QWidget *parent);

} // namespace EditorConnectionFields
