// Start-up of the program, shared by the executable and its tests.
#pragma once
#include <QString>

// Set to 1 when "-check" is among the arguments; accepted and read by nothing.
extern int g_check;

// Sets g_check for every argument from argv[1] up to the terminating null pointer that is
// exactly "-check".
void parse_params(int argc, char** argv);

// Scaling on high-density screens; call before the QApplication is made.
void set_high_dpi_attributes();

// The application's style and the names its settings are stored under; call once the
// QApplication exists.
void setup_application();

class QWidget;
// Closes the window at the first interruption (SIGINT, SIGTERM, SIGHUP, SIGQUIT): a running job
// is asked to stop and the window waits for it as for any close; further signals do not end the
// program meanwhile. The caller then ends by the signal (end_by_interruption).
void close_on_interruption(QWidget* window);

// The file name of the command line: the first argument, whatever it is, or ".".
QString command_line_file(int argc, char** argv);
