/*
 * NavBar wraps a QToolBox whose pages are scroll areas, each holding a column of tool buttons
 * above a trailing stretch. m_items keeps each page's buttons in insertion order, indexed like the
 * toolbox pages, so items() and item() answer without walking widgets. The toolbox's page changes
 * are forwarded as activePageChanged, and each button's click emits itemClicked with that button.
 * Items can only go on pages made by addPage, because addItem relies on that page's scroll area
 * and layout.
 */
#include "NavBar.h"

#include <QScrollArea>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

NavBar::NavBar(QWidget* parent) : QWidget(parent), m_pages(new QToolBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    connect(m_pages, &QToolBox::currentChanged, this, &NavBar::activePageChanged);
}

int NavBar::addPage(const QString& caption)
{
    // Each page scrolls on its own, so a short window still reaches every item.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(6);
    column->addStretch(1);
    scroll->setWidget(content);
    // The m_items index matches the toolbox index only because pages are added solely here and
    // never removed.
    m_items.append(QList<QToolButton*>());
    return m_pages->addItem(scroll, caption);
}

QToolButton* NavBar::addItem(int page, const QString& caption, const QIcon& icon, const QString& objectName)
{
    // A page index out of range, or a page not made by addPage, gives null here and so no item.
    auto* scroll = qobject_cast<QScrollArea*>(m_pages->widget(page));
    if (!scroll)
        return nullptr;
    // This cast relies on addPage having given the content a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(scroll->widget()->layout());
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Before the stretch that keeps the items at the top of the page.
    column->insertWidget(column->count() - 1, button);
    connect(button, &QToolButton::clicked, this, [this, button] { emit itemClicked(button); });
    m_items[page].append(button);
    return button;
}

int NavBar::pageCount() const
{
    return m_pages->count();
}

QString NavBar::pageCaption(int page) const
{
    return m_pages->itemText(page);
}

int NavBar::activePage() const
{
    return m_pages->currentIndex();
}

void NavBar::setActivePage(int page)
{
    m_pages->setCurrentIndex(page);
}

void NavBar::setActivePage(const QString& caption)
{
    // Every page with that caption is made current in turn, so the last duplicate wins; an unknown
    // caption changes nothing.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->itemText(i) == caption)
            m_pages->setCurrentIndex(i);
}

QList<QToolButton*> NavBar::items(int page) const
{
    // An index out of range gives an empty list.
    return page >= 0 && page < m_items.size() ? m_items.at(page) : QList<QToolButton*>{};
}

QToolButton* NavBar::item(const QString& objectName) const
{
    // The first match wins, searching pages in order and then items within each page.
    for (const auto& page : m_items)
        for (QToolButton* b : page)
            if (b->objectName() == objectName)
                return b;
    return nullptr;
}
