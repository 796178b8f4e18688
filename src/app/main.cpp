#include <QApplication>
#include <cstdio>
#include <memory>

#include "app_main.h"
#include "interruption.h"
#include "standard_options.h"
#include "tab_dialog.h"

namespace {
const char kUsage[] =
    "usage: z64aradad [FILE] [-check]\n"
    "       z64aradad --help | --version\n"
    "\n"
    "The Z64 Aradad window: information, ROM dumps and SRAM saves of Nintendo 64 cartridges in\n"
    "the USB dumper. Plug the dumper in and start the program: it finds the dumper's volume where\n"
    "the desktop mounts it, under /run/media/$USER/, /media/$USER/ or /media/ (/Volumes/ where it\n"
    "exists), or under the directory named by Z64_MOUNT_ROOT. FILE and -check change nothing.\n"
    "z64cli runs the same jobs without a window.\n";
}  // namespace

int main(int argc, char** argv) {
  // Answered before the application object exists, so no display is needed.
  if (answer_standard_option(argc, argv, "z64aradad", kUsage)) return 0;
  parse_params(argc, argv);
  set_high_dpi_attributes();
  QApplication app(argc, argv);
  setup_application();
  auto window = std::make_unique<TabDialog>(command_line_file(argc, argv));
  window->setWindowFlags(Qt::Window);
  close_on_interruption(window.get());
  window->show();
  const int result = QApplication::exec();
  // The log goes with the window: its last word stays in the terminal, as z64cli's does.
  if (interruption_signal() && !window->lastWord().isEmpty())
    fprintf(stderr, "%s\n", window->lastWord().toUtf8().constData());
  window.reset();
  if (interruption_signal()) end_by_interruption();
  return result;
}
