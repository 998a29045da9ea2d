/*
 * Shows what a Space would bring before it is applied, and passes the user's choices on to the
 * import model: a dropped local file goes to its read, the two buttons to its choose and apply.
 * The model holds the state; its changed signal leads to modelChanged, which empties the body and
 * fills it again from the preview, or with one line of invitation when there is none. The header,
 * scroll area, outcome label and buttons are built once and outlive each refill.
 */
#include "ui/spaces/SpaceImportView.h"

#include "model/common/DisplayText.h"
#include "services/spaces/SpaceImportModel.h"
#include "ui/dock/CopyDrop.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Theme::TextFace;
using Theme::TextSize;
using Theme::TextWeight;

// A symbol in the muted colour, in a box of its own width.
class SymbolMark : public QWidget
{
public:
    SymbolMark(const QString &symbol, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
    {
        // Only the width is fixed, the same for each symbol, so that the texts of rows under each
        // other start on one line. The height is left to the row's layout.
        setFixedWidth(18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The square follows the caption text size and is centred in whatever height the row got,
        // so the symbol stays level with its text.
        const double side = SymbolCatalog::side(Theme::pointSize(TextSize::caption));
        QRectF box(0, 0, side, side);
        box.moveCenter(QRectF(rect()).center());
        // The colour is worked out from the palette at each paint, not stored, so a changed
        // palette shows at the next repaint.
        SymbolCatalog::shared().draw(painter, box, m_symbol,
                                     ThemeColor::muted().resolve(Theme::scheme(palette())));
    }

private:
    QString m_symbol;
};

// One line of text cut in its middle when it is too wide.
class MiddleElidedLabel : public ToneLabel
{
public:
    // The base label starts empty, because the width to cut for is not known yet; the first resize
    // puts in the text.
    MiddleElidedLabel(const QString &text, QWidget *parent)
        : ToneLabel(QString(), ThemeColor::muted(), parent)
        , m_full(DisplayText::clipped(text))
    {
        setMinimumWidth(1);
    }

    // A width of 1 leaves the layout to decide. With the text's own width as the hint, a long
    // identifier would ask for more room than the scroll area can show, and setting a shortened
    // text could start another round of layout.
    QSize sizeHint() const override { return { 1, QLabel::sizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ToneLabel::resizeEvent(event);
        // Cuts from the full text each time, not from what is shown, so widening the window brings
        // the missing letters back.
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
    }

private:
    QString m_full;
};

ToneLabel *tone(const QString &text, TextSize size, TextWeight weight, const ThemeColor &color,
                QWidget *parent)
{
    auto *label = new ToneLabel(DisplayText::clipped(text), color, parent);
    label->setFont(Theme::textFont(size, weight, TextFace::standard));
    return label;
}

QLabel *plain(const QString &text, TextSize size, TextWeight weight, QWidget *parent)
{
    return textLabel(text, size, weight, TextFace::standard, parent);
}

// Adds a plain "s" for any count but 1: 1 gives "1 widget", 0 gives "0 widgets". It suits only
// nouns with that plural.
QString counted(qsizetype count, const QString &one)
{
    return QString::number(count) + u' ' + one + (count == 1 ? QString() : u"s"_s);
}

} // namespace

SpaceImportView::SpaceImportView(SpaceImportModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_body(new QWidget)
    , m_bodyLayout(new QVBoxLayout(m_body))
    , m_outcome(tone(QString(), TextSize::caption, TextWeight::medium, ThemeColor::muted(), this))
    , m_apply(new QPushButton(u"Apply This Space"_s, this))
{
    setAcceptDrops(true);
    setMinimumSize(contentWidth, contentHeight);

    auto *title = plain(u"Open a Space"_s, TextSize::largeTitle, TextWeight::semibold, this);
    auto *explanation = tone(u"A Space changes how the dock looks. It cannot run anything, open anything or "
                             u"reach any file on this computer."_s,
                             TextSize::caption, TextWeight::regular, ThemeColor::muted(), this);
    explanation->setWordWrap(true);
    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(title);
    header->addWidget(explanation);

    // The body and the outcome scroll together, so a long list of what was left out never pushes
    // the buttons off the window.
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(6);
    m_outcome->setWordWrap(true);
    // A scroll area holds a single widget, so this one wraps the body and the outcome. Adding them
    // to its layout makes it their parent, also of the outcome label that was created under the
    // view.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(m_body);
    contentLayout->addWidget(m_outcome);
    // Takes up the spare height, so a short body stays at the top instead of being spread over the
    // viewport.
    contentLayout->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is what makes the labels wrap and the
    // identifiers shorten while there is no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->setAccessibleName(u"Space"_s);

    auto *choose = new QPushButton(u"Choose…"_s, this);
    // Qt acts on the default flag only within a QDialog; the shortcuts below give the keys their
    // effect elsewhere.
    m_apply->setDefault(true);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(choose);
    footer->addStretch();
    footer->addWidget(m_apply);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);
    layout->addLayout(footer);

    connect(choose, &QPushButton::clicked, &m_model, &SpaceImportModel::choose);
    connect(m_apply, &QPushButton::clicked, &m_model, &SpaceImportModel::apply);
    // Return presses the default button, as in a dialog; a disabled one does nothing.
    for (const QKeySequence &key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        // Return and the keypad's Enter are different keys to Qt, so each gets a shortcut. Both go
        // through the button's click and so take the same path as the mouse.
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] {
            if (m_apply->isEnabled()) {
                m_apply->click();
            }
        });
    }
    connect(&m_model, &SpaceImportModel::changed, this, &SpaceImportView::modelChanged);
    // The signal tells only of later changes; this first call shows whatever the model already
    // holds.
    modelChanged();
}

void SpaceImportView::modelChanged()
{
    // Both branches append to the same layout, so without this each change would stack its rows
    // under the old ones.
    SectionKit::clearRows(*m_bodyLayout);
    if (m_model.preview()) {
        describePreview();
    } else {
        const QString invitation = m_model.isReading() ? u"Reading the Space…"_s
                                                       : u"Drop a .halvornspace file here, or choose one."_s;
        auto *label = new ToneLabel(invitation, ThemeColor::muted(), m_body);
        label->setWordWrap(true);
        m_bodyLayout->addWidget(label);
    }
    // The message does not depend on the preview: it can stand below a described Space as well as
    // below the invitation.
    if (const std::optional<QString> &message = m_model.message()) {
        m_outcome->setText(DisplayText::clipped(*message));
        m_outcome->setTone(m_model.failed() ? ThemeColor::redText() : ThemeColor::muted());
        m_outcome->show();
    } else {
        m_outcome->clear();
        // Hidden, not just emptied, so that the layout keeps no line and no spacing for it.
        m_outcome->hide();
    }
    // Once applied, the same preview can't be applied a second time from here; the button waits
    // for the model to report a state that is not applied.
    m_apply->setEnabled(m_model.preview() && !m_model.applied());
}

// Needs a preview: it is dereferenced unchecked, and modelChanged calls this only after testing
// for one. Rows appear in the order they are added.
void SpaceImportView::describePreview()
{
    const SpacePreview &preview = *m_model.preview();
    const Space &space = preview.space;
    m_bodyLayout->addWidget(plain(space.name, TextSize::title, TextWeight::semibold, m_body));
    // The name comes from the Space itself, so it is worded and quoted as its claim, not as a
    // fact. A missing and an empty author both leave the row out.
    if (space.author && !space.author->isEmpty()) {
        m_bodyLayout->addWidget(tone(u"Says it was made by "_s + DisplayText::quoted(*space.author),
                                     TextSize::caption, TextWeight::regular, ThemeColor::muted(), m_body));
    }
    const auto fact = [this](const QString &symbol, const QString &text) {
        auto *row = new QWidget(m_body);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new SymbolMark(symbol, row));
        layout->addWidget(plain(text, TextSize::body, TextWeight::regular, row), 1);
        m_bodyLayout->addWidget(row);
    };
    fact(u"square.grid.2x2"_s, counted(space.widgets.size(), u"widget"_s));
    fact(u"photo"_s,
         preview.images.isEmpty() ? u"No pictures"_s : counted(preview.images.size(), u"picture"_s));
    fact(u"person.2"_s, u"Applied as a new profile, so yours is kept"_s);

    const auto section = [this](const QString &heading) {
        // These 2 points come on top of the layout's spacing of 6, setting a section further apart
        // than its lines.
        m_bodyLayout->addSpacing(2);
        m_bodyLayout->addWidget(new Divider(m_body));
        m_bodyLayout->addSpacing(2);
        m_bodyLayout->addWidget(plain(heading, TextSize::caption, TextWeight::semibold, m_body));
    };
    if (!preview.missingApplications.isEmpty()) {
        section(u"Wants apps you don't have"_s);
        for (const QString &identifier : preview.missingApplications) {
            auto *line = new MiddleElidedLabel(identifier, m_body);
            // Set before the label is first laid out, so that the cut is measured in the font it
            // is drawn with.
            line->setFont(Theme::textFont(TextSize::micro, TextWeight::regular, TextFace::standard));
            m_bodyLayout->addWidget(line);
        }
        m_bodyLayout->addWidget(tone(u"Those tiles will be there but empty."_s, TextSize::micro,
                                     TextWeight::regular, ThemeColor::muted(), m_body));
    }
    if (!preview.dropped.isEmpty()) {
        section(u"Left out"_s);
        for (const QString &item : preview.dropped) {
            auto *line = tone(item, TextSize::micro, TextWeight::regular, ThemeColor::muted(), m_body);
            line->setWordWrap(true);
            m_bodyLayout->addWidget(line);
        }
    }
}

void SpaceImportView::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends moves and the drop only after the enter was accepted. Any URL will do at this
    // stage; whether it is a local file is decided at the drop.
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty()) {
        CopyDrop::take(event);
    }
}

void SpaceImportView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        CopyDrop::take(event);
    }
}

void SpaceImportView::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // An empty list ends here before the drop is taken, and a drop that could not be taken is not
    // read.
    if (urls.isEmpty() || !CopyDrop::take(event)) {
        return;
    }
    // Only the first item counts, and only a file on this computer.
    if (urls.first().isLocalFile()) {
        // Nothing is shown from here: the result arrives through the model's changed signal.
        m_model.read(urls.first().toLocalFile());
    }
}
