#include "ui/spaces/SpaceImportView.h"

#include "model/common/DisplayText.h"
#include "services/spaces/SpaceImportModel.h"
#include "ui/theme/Theme.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

SpaceImportView::SpaceImportView(SpaceImportModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_name(new QLabel(this))
    , m_message(new QLabel(this))
{
    auto *title = new QLabel(QStringLiteral("Spaces"), this);
    title->setFont(
        Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::rounded));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(
        Theme::textFont(Theme::TextSize::heading, Theme::TextWeight::semibold, Theme::TextFace::standard));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 24);
    layout->addWidget(title);
    layout->addWidget(m_name);
    layout->addWidget(m_message);
    layout->addStretch();
    connect(&m_model, &SpaceImportModel::changed, this, &SpaceImportView::modelChanged);
    modelChanged();
}

void SpaceImportView::modelChanged()
{
    if (m_model.file().isEmpty()) {
        m_name->clear();
        m_message->setText(QStringLiteral("Open a Space file to see the dock it carries."));
    } else if (m_model.name()) {
        m_name->setText(m_model.name()->isEmpty() ? QFileInfo(m_model.file()).completeBaseName()
                                                  : DisplayText::clipped(*m_model.name()));
        m_message->setText(QFileInfo(m_model.file()).fileName());
    } else {
        m_name->setText(QFileInfo(m_model.file()).fileName());
        m_message->setText(m_model.error());
    }
}
