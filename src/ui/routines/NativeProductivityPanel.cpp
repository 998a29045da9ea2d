/*
 * Builds all three sections once in one column and shows the one that the widget's family selects.
 * A change of the panel or of the reading service runs evaluate(), which picks the source key,
 * fills the matching section, then sets the spinner and error line for that key. The connect
 * buttons only call the service, and its results come back through its changed signal. A star
 * press goes the other way, as a new option text handed to the panel's operations. The sections
 * must be built before the first evaluate(), which uses their widgets without checking them.
 */
#include "ui/routines/NativeProductivityPanel.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/DisplayText.h"
#include "model/configuration/WidgetOperations.h"
#include "model/routines/FavoriteContacts.h"
#include "services/routines/NativeProductivity.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/routines/ContactListView.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/TextStyle.h"
#include "ui/tiles/simple/WrappedText.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int mailRowPadding = 5;
constexpr int mailLineGap = 3;
const TextStyle mailSubjectStyle = TextStyle::of(Theme::NamedStyle::headline);
const TextStyle mailSenderStyle = TextStyle::of(Theme::NamedStyle::caption);

// One inbox message: the subject on at most two lines over the sender on one, muted.
class MailRow : public QWidget
{
public:
    explicit MailRow(QWidget *parent)
        : QWidget(parent)
    {
        // The height comes from heightForWidth() alone, so spare room in the column must not
        // stretch a row.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // An equal message returns early, because showMail() hands every row its message again each
    // time it runs, and most of those calls need no layout or repaint.
    void setMessage(const MailSummary &message)
    {
        if (message == m_message) {
            return;
        }
        m_message = message;
        setAccessibleName(DisplayText::clipped(message.subject));
        setAccessibleDescription(DisplayText::clipped(message.sender));
        // A new subject may wrap to one line where the old took two, so the layout has to ask for
        // the height again; a repaint alone would keep the old one.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Measures with the same clipped text, style, width and two-line limit that paintEvent() draws
    // with, so the two must change together. With a subject 30 high and a sender line of 14.2, 30
    // + 3 + 14.2 rounds up to 48, and the padding above and below makes it 58.
    int heightForWidth(int width) const override
    {
        const WrappedText subject(mailSubjectStyle, DisplayText::clipped(m_message.subject), width, 2);
        return int(std::ceil(subject.height() + mailLineGap + mailSenderStyle.lineHeight()))
            + 2 * mailRowPadding;
    }
    // The height depends on the current width, so this hint goes stale with each change of width;
    // resizeEvent() reports that to the layout.
    QSize sizeHint() const override { return QSize(WidgetPanel::panelWidth, heightForWidth(width())); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The height the layout keeps for the row was worked out at the width it had before.
        if (event->size().width() != event->oldSize().width()) {
            updateGeometry();
        }
    }

    // The sender is placed under the height the subject really takes, so it moves up when the
    // subject needs only one line.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ColorScheme scheme = SectionKit::scheme(*this);
        const WrappedText subject(mailSubjectStyle, DisplayText::clipped(m_message.subject), width(), 2);
        subject.draw(painter, QPointF(0, mailRowPadding), ThemeColor::primary().resolve(scheme));
        mailSenderStyle.drawLine(
            painter,
            QRectF(0, mailRowPadding + subject.height() + mailLineGap, width(), mailSenderStyle.lineHeight()),
            DisplayText::clipped(m_message.sender), ThemeColor::muted().resolve(scheme), Qt::AlignLeft);
    }

private:
    MailSummary m_message;
};

// The accessible name is set once, from the first text. Whoever changes the text later must set
// the name too, as showNotes() does.
QPushButton *sectionButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    return button;
}

// Passing the section to the layout's constructor installs the layout on it and gives the section
// ownership.
QVBoxLayout *sectionColumn(QWidget *section)
{
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

} // namespace

// The panel and the service are held by reference, so both must outlive this widget.
NativeProductivityPanel::NativeProductivityPanel(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_service(panel.store().productivity())
{
    QVBoxLayout *layout = sectionColumn(this);
    layout->addWidget(buildNotes());
    layout->addWidget(buildMail());
    layout->addWidget(buildContacts());

    m_progress = new Spinner(Spinner::Size::small, this);
    m_progress->setAccessibleName(u"Reading"_s);
    layout->addWidget(m_progress, 0, Qt::AlignLeft);
    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    connect(&m_panel, &WidgetPanel::changed, this, &NativeProductivityPanel::evaluate);
    connect(&m_service, &NativeProductivity::changed, this, &NativeProductivityPanel::evaluate);
    // The service may already hold results from an earlier read, and no signal announces those, so
    // the first fill is done by hand.
    evaluate();
}

QWidget *NativeProductivityPanel::buildNotes()
{
    m_notes = new QWidget(this);
    QVBoxLayout *layout = sectionColumn(m_notes);
    m_noteTitle = textLabel(QString(), Theme::NamedStyle::headline, m_notes);
    m_noteTitle->setWordWrap(true);
    layout->addWidget(m_noteTitle);
    m_noteBody = new QPlainTextEdit(m_notes);
    m_noteBody->setReadOnly(true);
    // Set after setReadOnly(), which chooses interaction flags of its own; in the other order the
    // text could no longer be selected with the keyboard.
    m_noteBody->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_noteBody->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_noteBody->setFrameShape(QFrame::NoFrame);
    m_noteBody->setAccessibleName(u"Note text"_s);
    layout->addWidget(m_noteBody);
    m_notesButton = sectionButton(u"Connect Notes…"_s, m_notes);
    layout->addWidget(m_notesButton, 0, Qt::AlignLeft);
    layout->addWidget(captionLabel(u"Reads the newest memo from Evolution's memo lists."_s, m_notes));
    connect(m_notesButton, &QPushButton::clicked, this, [this] { m_service.connectNotes(); });
    return m_notes;
}

QWidget *NativeProductivityPanel::buildMail()
{
    m_mail = new QWidget(this);
    QVBoxLayout *layout = sectionColumn(m_mail);
    m_unread = textLabel(QString(), Theme::NamedStyle::title2, Theme::TextWeight::bold, m_mail);
    layout->addWidget(m_unread);
    m_mailHolder = new QWidget;
    m_mailRows = new QVBoxLayout(m_mailHolder);
    m_mailRows->setContentsMargins(0, 0, 0, 0);
    // Rows bring their own padding, so 5 below one row and 5 above the next already keep their
    // texts 10 apart.
    m_mailRows->setSpacing(0);
    m_mailScroll = new BoundedScroll(m_mailHolder, mailLimit, m_mail);
    m_mailScroll->setAccessibleName(u"Recent mail"_s);
    layout->addWidget(m_mailScroll);
    QPushButton *button = sectionButton(u"Connect / Refresh Mail…"_s, m_mail);
    layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addWidget(captionLabel(
        u"Reads the unread count and recent subjects of your Maildir inbox. It does not send mail."_s,
        m_mail));
    connect(button, &QPushButton::clicked, this, [this] { m_service.connectMail(); });
    return m_mail;
}

QWidget *NativeProductivityPanel::buildContacts()
{
    m_contacts = new QWidget(this);
    QVBoxLayout *layout = sectionColumn(m_contacts);
    QPushButton *button = sectionButton(u"Connect / Refresh Contacts…"_s, m_contacts);
    layout->addWidget(button, 0, Qt::AlignLeft);
    m_search = new QLineEdit(m_contacts);
    m_search->setPlaceholderText(u"Search contacts"_s);
    m_search->setAccessibleName(u"Search contacts"_s);
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_contactList = new ContactListView(contactLimit, m_contacts);
    layout->addWidget(m_contactList);
    connect(button, &QPushButton::clicked, this, [this] { m_service.connectContacts(); });
    // The signal's text is dropped: showContacts() reads the search field itself, which lets
    // evaluate() call the same method.
    connect(m_search, &QLineEdit::textChanged, this, &NativeProductivityPanel::showContacts);
    connect(m_contactList, &ContactListView::starPressed, this, &NativeProductivityPanel::toggle);
    return m_contacts;
}

// Returns a copy, so changing the result does not change the store.
DockWidget NativeProductivityPanel::current() const
{
    // A panel of another display's dock shows a widget of a profile that is not the active one.
    return WidgetOperations::find(m_panel.store().config(), m_panel.id()).value_or(m_panel.widget());
}

bool NativeProductivityPanel::isFavorite(const QString &id) const
{
    return FavoriteContacts::contains(current().options.value(FavoriteContacts::option), id);
}

// Unlike current(), this accepts no fallback: a widget that the store does not hold is left alone.
// The change starts from the stored widget rather than the panel's own, so its other options are
// kept as they are now.
void NativeProductivityPanel::toggle(const QString &id)
{
    const std::optional<DockWidget> held = WidgetOperations::find(m_panel.store().config(), m_panel.id());
    if (!held) {
        return;
    }
    DockWidget changed = *held;
    changed.options.insert(FavoriteContacts::option,
                           FavoriteContacts::toggled(changed.options.value(FavoriteContacts::option), id));
    m_panel.operations().update(changed);
}

QList<QWidget *> NativeProductivityPanel::mailRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_mailRows->count(); ++i) {
        rows.append(m_mailRows->itemAt(i)->widget());
    }
    return rows;
}

void NativeProductivityPanel::evaluate()
{
    const QString family = Catalog::find(current().kind).family;
    // Contacts is the default: a family that is neither notes nor mail ends up there. The key is
    // settled first because the visibility, the progress and the error below all depend on it.
    m_key = family == WidgetFamily::nativeNotes ? QString(NativeProductivity::notesKey)
        : family == WidgetFamily::mail          ? QString(NativeProductivity::mailKey)
                                                : QString(NativeProductivity::contactsKey);
    m_notes->setVisible(m_key == NativeProductivity::notesKey);
    m_mail->setVisible(m_key == NativeProductivity::mailKey);
    m_contacts->setVisible(m_key == NativeProductivity::contactsKey);
    if (m_key == NativeProductivity::notesKey) {
        showNotes();
    } else if (m_key == NativeProductivity::mailKey) {
        showMail();
    } else {
        showContacts();
    }
    // Only this section's key counts, so a read of another source does not start the spinner here.
    m_progress->setBusy(m_service.loading().contains(m_key));
    // A key without an error gives an empty string, which clears the label and hides it.
    const QString error = m_service.errors().value(m_key);
    m_error->setText(DisplayText::clipped(error));
    m_error->setVisible(!error.isEmpty());
}

void NativeProductivityPanel::showNotes()
{
    const QString &title = m_service.noteTitle();
    m_noteTitle->setText(DisplayText::clipped(title));
    m_noteTitle->setVisible(!title.isEmpty());
    // Setting the text again would lose the reader's selection and scroll position, and this runs
    // on every change of the service, even one about mail. The height depends on the text, so it
    // is worked out only when the text is replaced.
    if (m_noteBody->toPlainText() != m_service.noteBody()) {
        m_noteBody->setPlainText(m_service.noteBody());
        m_noteBody->setFixedHeight(noteHeight());
    }
    m_noteBody->setVisible(!m_service.noteBody().isEmpty());
    m_notesButton->setText(title.isEmpty() ? u"Connect Notes…"_s : u"Refresh Latest Note"_s);
    m_notesButton->setAccessibleName(m_notesButton->text());
}

// Estimates the lines from text widths instead of asking the document for its layout. In a width
// of 260 a paragraph 650 wide counts as 3 lines and an empty one as 1; at a line spacing of 15
// that is 60, plus the margins. Breaks between words can need more lines than this, and then the
// scroll bar appears.
int NativeProductivityPanel::noteHeight() const
{
    // As tall as the text's wrapped lines, up to the limit; a long note is only measured as far
    // as the limit reaches.
    m_noteBody->ensurePolished();
    const QFontMetricsF metrics(m_noteBody->document()->defaultFont());
    // Derived from the panel's fixed measures, since the editor may not have been laid out when
    // this first runs. The floor of 1 keeps the division below from meeting zero or a negative
    // width.
    const double width = std::max(1.0,
                                  WidgetPanel::panelWidth - 2 * WidgetPanel::margin
                                      - 2 * m_noteBody->document()->documentMargin());
    double lines = 0;
    // Stops once the counted lines reach the limit: at a spacing of 20 that is after 15 lines,
    // however many paragraphs follow.
    for (QTextBlock block = m_noteBody->document()->begin();
         block.isValid() && lines * metrics.lineSpacing() < noteLimit; block = block.next()) {
        // The cut at 4000 characters bounds the work for a single huge paragraph, which the loop's
        // own limit cannot interrupt.
        lines += std::max(1.0, std::ceil(metrics.horizontalAdvance(block.text().left(4000)) / width));
    }
    const QMargins frame = m_noteBody->contentsMargins();
    // The document's margin above and below, the frame, and a pixel of rounding on each side.
    const double margins = 2 * m_noteBody->document()->documentMargin() + frame.top() + frame.bottom() + 2;
    return std::min(noteLimit, int(std::ceil(lines * metrics.lineSpacing() + margins)));
}

void NativeProductivityPanel::showMail()
{
    // No value and zero differ: an inbox with nothing unread says "0 unread", while an unknown
    // count hides the label.
    const std::optional<int> &unread = m_service.unread();
    m_unread->setText(unread ? u"%1 unread"_s.arg(*unread) : QString());
    m_unread->setVisible(unread.has_value());
    // Rows are kept by position: message ids repeat, and one may equal another's position.
    const QList<MailSummary> &mail = m_service.mail();
    // Takes surplus rows from the end, so the ones that stay keep their positions: going from 5
    // messages to 3 removes index 4, then 3. takeAt() hands over only the layout item, so the item
    // and its widget are deleted separately.
    while (m_mailRows->count() > mail.size()) {
        QLayoutItem *item = m_mailRows->takeAt(m_mailRows->count() - 1);
        item->widget()->deleteLater();
        delete item;
    }
    for (qsizetype i = 0; i < mail.size(); ++i) {
        // The index rises by one, so one new row is enough to make itemAt() valid. The cast below
        // relies on this being the one place that adds to the layout, and on it adding MailRow
        // only.
        if (i >= m_mailRows->count()) {
            m_mailRows->addWidget(new MailRow(m_mailHolder));
        }
        static_cast<MailRow *>(m_mailRows->itemAt(int(i))->widget())->setMessage(mail.at(i));
    }
    // Comes after the rows are filled, because the holder takes its size from their hints.
    m_mailHolder->adjustSize();
    // No mail takes no room and no spacing.
    m_mailScroll->setVisible(!mail.isEmpty());
}

// Runs on each edit of the search field as well as from evaluate(), filtering the contacts the
// service already holds, so typing starts no read.
void NativeProductivityPanel::showContacts()
{
    const DockWidget widget = current();
    m_contactList->setContacts(FavoriteContacts::matching(m_service.contacts(), m_search->text()),
                               widget.options.value(FavoriteContacts::option));
}
