// What the two operations pages share: the progress bar and the end of a worker's run.
#pragma once
#include <QString>

class Console;
class QProgressBar;

// Range 0..max, then the value, in that order so the value is never clipped to an old range.
void page_set_progress(QProgressBar* bar, int ile, int max);
// A job's verdict line, waiting for the result line it follows; level -1: none.
struct PageVerdict {
  int level = -1;
  QString text;
};

// A job's result line (1 success, 0 failure, no line otherwise), its verdict line if it has one, a
// separator and a rested bar. context is the page's class name, under which the result texts are
// translated.
void page_show_result(const char* context, Console* log, QProgressBar* bar, int err, const PageVerdict& verdict = {});
