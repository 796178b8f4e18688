/*
 * Builds the whole About page in the constructor: labels stacked in a group box, which a scroll
 * area holds as the only item of the page's own layout. Descriptive text goes through tr(), while
 * the notice of rights and the addresses come from configuration macros and stay untranslated.
 * Qt's parent ownership frees the widgets with the page.
 */
#include "about_tab.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "about_config.h"

TabAbout::TabAbout(const QFileInfo&, QWidget* parent) : QWidget(parent) {
  m_layout = new QVBoxLayout(this);
  setWindowTitle(tr("About"));
  m_group = new QGroupBox(tr("Varno Cartridge Driver/Dumper"), this);
  m_group_layout = new QVBoxLayout(m_group);

  auto* credits = new QLabel(tr("* Squirrel 3.1 stable\n"
                                "    Copyright (c) 2003-2016 Alberto Demichelis\n"
                                "\n"
                                "* Qt 5.7\n"
                                "    Copyright (C) 2016 The Qt Company Ltd.\n"
                                "\n"
                                "* No-Intro N64 DAT 2026.08.01 (the known good dumps)\n"
                                "    No-Intro, no-intro.org; CC BY-SA 4.0"),
                             m_group);
  m_product = new QLabel(tr("N64 Cartridge Dumper"), m_group);
  // The notice of rights is shown as configured, untranslated.
  m_maker = new QLabel(QStringLiteral("Copyright (C) " Z64_ABOUT_YEARS "\n" Z64_ABOUT_MAKER), m_group);
  const QString web = QStringLiteral(Z64_ABOUT_WEB);
  // arg() replaces both %1 marks, so one address is the link's target and its visible text.
  m_web_site = new QLabel(tr("Web site: ") + QStringLiteral("<a href=\"%1\">%1</a>").arg(web), m_group);
  // Without this a click only emits linkActivated, which nothing here handles.
  m_web_site->setOpenExternalLinks(true);
  const QString mail = QStringLiteral(Z64_ABOUT_MAIL);
  auto* email = new QLabel(tr("Email: ") + QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail), m_group);
  email->setOpenExternalLinks(true);
  m_description = new QLabel(tr("This program and device, called set, enables to:\n"
                                "- make game backups from owned cartridges and play them on PC,\n"
                                "- transfer game saves between cartridge and PC,\n"
                                "- test written by yourself games directly on console \n"
                                "  (rewritable cartridge required).\n"),
                             m_group);

  // The order of this list is the order on the page, top to bottom.
  for (QLabel* label : {credits, m_product, m_maker, m_web_site, email, m_description})
    m_group_layout->addWidget(label);
  // Scrolled rather than kept whole: on a small screen (768 lines at twice the density) the
  // page's full height would hold the window's bottom row below the screen.
  auto* scroll = new QScrollArea(this);
  // Lets the group follow the viewport's width instead of staying at its own size hint.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(m_group);
  // The page's own background, as without the scroll area.
  scroll->viewport()->setAutoFillBackground(false);
  // Must come after setWidget(), which switches this property on for the widget it takes.
  m_group->setAutoFillBackground(false);
  m_layout->addWidget(scroll);
}
