// Helpers of the window tests: one application object per test process, and looks into a page.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

#include "text_print.h"

// Each test runs in its own process; the fixture gives it an application object in the
// "fusion" style, as the program runs. The object stays until the process ends: the offscreen
// platform does not release its screen when the application goes.
class AppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "z64aradad-test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    app_ = new QApplication(argc, argv);
    QApplication::setStyle("fusion");
  }

 private:
  static inline QApplication* app_ = nullptr;
};

// The page's log as plain lines.
inline QStringList log_lines(const QWidget* page) {
  return page->findChild<QTextEdit*>()->toPlainText().split(QChar('\n'));
}

// Separators in the page's log (each is a horizontal rule in the document).
inline int separators(const QWidget* page) {
  return page->findChild<QTextEdit*>()->toHtml().count(QStringLiteral("<hr"));
}

inline QPushButton* button(const QWidget* page, const QString& text) {
  for (QPushButton* b : page->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}
