/*
 * Moves a page's progress bar and closes a job's output in its log, working on widgets the caller
 * passes in.
 */
#include "page.h"

#include <QCoreApplication>
#include <QProgressBar>

#include "console.h"

void page_set_progress(QProgressBar* bar, int ile, int max) {
  bar->setMinimum(0);
  bar->setMaximum(max);
  bar->setValue(ile);
}

void page_show_result(const char* context, Console* log, QProgressBar* bar, int err, const PageVerdict& verdict) {
  if (err == 0) log->add_line(QCoreApplication::translate(context, ">Operation failure."));
  if (err == 1) log->add_line(QCoreApplication::translate(context, ">Success!"));
  if (verdict.level >= 0) log->add_verdict(verdict.level, verdict.text);
  log->add_separator();
  // A range of 0..1 at value 0 draws an empty bar; a range of 0..0 would show Qt's busy indicator
  // instead.
  page_set_progress(bar, 0, 1);
}
