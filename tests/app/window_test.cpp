// The main window, the log view, the pages' start-up state and the answers that need no device.
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTest>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>

#include "about_tab.h"
#include "app_main.h"
#include "app_test_util.h"
#include "console.h"
#include "fake_device.h"
#include "main_tab.h"
#include "settings.h"
#include "tab_dialog.h"
#include "update_tab.h"

namespace {
using WindowTest = AppTest;

// The search is recursive and by type, so no object name is needed. It gives null on a page
// without a progress bar, and the callers dereference the result at once.
QProgressBar* bar(const QWidget* page) { return page->findChild<QProgressBar*>(); }

TEST_F(WindowTest, TitleCarriesTheBuildDateAndPagesComeInOrder) {
  TabDialog window(".");
  // The day is two characters wide and padded with a space, as in the compiler's __DATE__: "Aug  1
  // 2026" matches, "Aug 1 2026" does not.
  EXPECT_TRUE(QRegularExpression("^Z64 Aradad 3\\.0 build - [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}$")
                  .match(window.windowTitle())
                  .hasMatch())
      << window.windowTitle().toStdString();
  // Month, day and year with their two spaces make 3 + 1 + 2 + 1 + 4 = 11 characters.
  EXPECT_EQ(window.windowTitle().right(11), build_date());
  auto* tabs = window.findChild<QTabWidget*>();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "N64");
  EXPECT_EQ(tabs->tabText(1), "Update");
  EXPECT_EQ(tabs->tabText(2), "About");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_NE(qobject_cast<MainTab*>(tabs->widget(0)), nullptr);
  EXPECT_NE(qobject_cast<FirmwareUpdateTab*>(tabs->widget(1)), nullptr);
  EXPECT_NE(qobject_cast<TabAbout*>(tabs->widget(2)), nullptr);
}

// The window as X11 lays it out at 96 dpi with Qt's font where no desktop sets one; the offscreen
// platform would otherwise measure text at its own 100 dpi and 12 points.
class WindowSizeTest : public AppTest {
 protected:
  static void SetUpTestSuite() {
    // Qt reads this variable while it initialises, so it has to be set before the base class's
    // set-up runs.
    qputenv("QT_FONT_DPI", "96");
    AppTest::SetUpTestSuite();
    // At 96 dpi 9 points are 9 * 96 / 72 = 12 pixels; 12 points at 100 dpi would be nearly 17 and
    // make every size below too large.
    QApplication::setFont(QFont("Sans Serif", 9));
  }
};

TEST_F(WindowSizeTest, OpensFittingALaptopScreenAndShowsAWholeInfoBlock) {
  // 1366x768 with a title bar of up to 30 pixels and room for a panel: at most 700 tall in all.
  constexpr int kTitleBar = 30;
  TabDialog window(".");
  const QSize opening = window.sizeHint();
  EXPECT_LE(opening.width(), 1366);
  EXPECT_LE(opening.height() + kTitleBar, 700) << opening.height();
  // Changing the flags hides a window that is already visible, so this comes before show().
  window.setWindowFlags(Qt::Window);
  window.resize(opening);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* page = window.findChild<MainTab*>();
  {
    // A cartridge with every field and a save: the longest Info block.
    FakeDevice device(n64_header(0xBD8E206D, 0x98C35E1C));
    // The header carries the key of the "Doubutsu no Mori" row, which has an alternative name, a
    // serial and a 131072-byte save. The fake device is gone after this block, so the log must be
    // complete when push_info() returns.
    page->push_info();
  }
  const QStringList lines = log_lines(page);
  // Exactly one match per field catches a missing field as well as a block printed twice.
  for (const char* field : {"Year: ", "Publisher: ", "Alt Name: ", "Serial: ", "RAM Type: ", "RAM Size: "})
    EXPECT_EQ(lines.filter(field).size(), 1) << field;
  // Pending layout and scroll events have to run before any geometry is read.
  QApplication::processEvents();
  // Scrolled to the newest line, the log still shows the block's first line whole.
  auto* log = page->findChild<Console*>();
  QTextBlock first = log->document()->begin();
  while (first.isValid() && first.text() != "--Device information--") first = first.next();
  // The loop above ends on an invalid block when the heading is not in the log; the rectangle
  // below would then mean nothing.
  ASSERT_TRUE(first.isValid());
  const QRectF block = log->document()->documentLayout()->blockBoundingRect(first);
  EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
  // Both numbers are pixels from the top of the document. With the log scrolled to 120, a block
  // starting at 120 is whole, while one starting at 119 has lost its top row.
  EXPECT_GE(block.top(), log->verticalScrollBar()->value()) << lines.join('\n').toStdString();
  EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);
  // A block is one paragraph and takes several lines only when it is folded, so the two counts
  // agree only if no paragraph wraps.
  EXPECT_EQ(log->document()->lineCount(), log->document()->blockCount()) << "a line was wrapped";

  // At twice the density a 1366x768 screen is 683x384: the window can still be made to fit it.
  EXPECT_LE(window.minimumSizeHint().height() + kTitleBar, 384);
  EXPECT_LE(window.minimumSizeHint().width(), 683);

  // The window may be made smaller, but not narrower than the log's minimum width.
  window.resize(100, 100);
  QApplication::processEvents();
  EXPECT_GE(log->width(), 400);
}

// The option counts only when spelled exactly "-check", but at any position after the program
// name. The file is simply the first argument, even if that is the option itself, and "." when
// there is none.
TEST(CommandLine, CheckOptionAndFileName) {
  struct Case {
    std::vector<const char*> args;
    int check;
    QString file;
  } cases[] = {
      {{"z64aradad"}, 0, "."},
      {{"z64aradad", "-check"}, 1, "-check"},
      {{"z64aradad", "a", "b", "-check", "c"}, 1, "a"},
      {{"z64aradad", "-CHECK", "--check", "-check2"}, 0, "-CHECK"},
      {{"z64aradad", "/no/such/file.n64"}, 0, "/no/such/file.n64"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    // The array ends in a null pointer as main()'s does, and the count passed on leaves it out.
    argv.push_back(nullptr);
    // The flag is global: without the reset, the 1 from the third case would still be there in the
    // fourth, which expects 0.
    g_check = 0;
    parse_params(int(c.args.size()), argv.data());
    EXPECT_EQ(g_check, c.check) << c.file.toStdString();
    EXPECT_EQ(command_line_file(int(c.args.size()), argv.data()), c.file);
  }
}

TEST_F(WindowTest, ConsoleAppendsAsGivenAndFollowsTheNewestLine) {
  Console log(nullptr);
  log.resize(400, 120);
  log.show();
  EXPECT_TRUE(log.isReadOnly());
  EXPECT_EQ(log.palette().color(QPalette::Active, QPalette::Base), QColor(112, 146, 190));
  // Qt keeps separate colours for a window without focus, so the inactive group needs its own
  // check.
  EXPECT_EQ(log.palette().color(QPalette::Inactive, QPalette::Base), QColor(112, 146, 190));
  EXPECT_EQ(log.font().family(), "Courier");
  EXPECT_EQ(log.font().pointSize(), 14);
  // The angle brackets matter: inserted as rich text, "<info>" would be taken for a tag and
  // disappear.
  log.add_line(" 5.Click <info> again to retry.");
  log.add_separator();
  EXPECT_TRUE(log.toPlainText().contains(" 5.Click <info> again to retry."));
  EXPECT_FALSE(log.toPlainText().contains("<hr>"));
  // The separator is a real rule in the document, so it shows up in the HTML but not in the plain
  // text.
  EXPECT_EQ(log.toHtml().count("<hr"), 1);
  for (int i = 0; i < 200; ++i) {
    log.add_line(QString("line %1").arg(i));
    ASSERT_EQ(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum()) << i;
  }
  // Without this the loop could pass on a log that never scrolled, since value and maximum would
  // both be 0.
  EXPECT_GT(log.verticalScrollBar()->maximum(), 0);
  EXPECT_FALSE(log.textCursor().hasSelection());
}

TEST_F(WindowTest, PagesStartIdleWithTheirGreetings) {
  MainTab n64;
  // A text ending in "\r\n" shows its break as an empty line.
  EXPECT_EQ(log_lines(&n64), QStringList({"Varno Driver Series for N64 3.0 started.",
                                          "Not all functions support all dumper device.", "",
                                          "To begin, plug the dumper in, insert a cartridge and press Info.", "",
                                          ""}));
  for (const char* text : {"Info", "Dump", "FLASH", "Read RAM", "Write RAM"})
    EXPECT_TRUE(button(&n64, text)->isEnabled()) << text;
  EXPECT_FALSE(button(&n64, "Cancel")->isEnabled());
  EXPECT_EQ(button(&n64, "Info")->toolTip(), "Show cartridge information!");
  EXPECT_EQ(button(&n64, "FLASH")->toolTip(), "Flash ROM to a writeable cartridge!");
  EXPECT_TRUE(button(&n64, "Cancel")->toolTip().isEmpty());
  // An idle bar runs from 0 to 1, because Qt shows a range of 0 to 0 as a moving busy indicator.
  EXPECT_EQ(bar(&n64)->maximum(), 1);
  EXPECT_EQ(bar(&n64)->value(), 0);

  FirmwareUpdateTab update;
  EXPECT_EQ(log_lines(&update), QStringList({"First turn off anti-virus software.",
                                             "Next press \"Update Firmware\" to update firmware.", "", ""}));
  EXPECT_TRUE(button(&update, "Update Firmware")->isEnabled());
  EXPECT_EQ(bar(&update)->maximum(), 1);
  EXPECT_EQ(bar(&update)->value(), 0);
}

TEST_F(WindowTest, FlashAndUpdateAreNotEnabled) {
  MainTab n64;
  n64.show();
  Settings* settings = n64.findChild<Settings*>();
  settings->_setItem2(2);
  // Taken after the setting is changed, so that the comparison sees only what the click adds.
  const QStringList before = log_lines(&n64);
  QTest::mouseClick(button(&n64, "FLASH"), Qt::LeftButton);
  EXPECT_EQ(log_lines(&n64), before + QStringList{"Not enabled in this client"});
  EXPECT_EQ(separators(&n64), 0);

  FirmwareUpdateTab update;
  update.show();
  // A position other than idle, so that a click which reset the bar would be noticed: 3 must still
  // be there at the end.
  update.setProgress(3, 7);
  QTest::mouseClick(button(&update, "Update Firmware"), Qt::LeftButton);
  // The second click shows that the refusal leaves the button enabled.
  QTest::mouseClick(button(&update, "Update Firmware"), Qt::LeftButton);
  // The greeting fills the first four lines, two of them empty, so the answers start at index 4.
  EXPECT_EQ(log_lines(&update).mid(4), QStringList({"Not enabled in this client", "Not enabled in this client"}));
  EXPECT_EQ(separators(&update), 0);
  EXPECT_EQ(bar(&update)->value(), 3);
}

TEST_F(WindowTest, ResultOfAJobReturnsThePageToIdle) {
  struct Case {
    int err;
    QStringList lines;
  } cases[] = {{1, {">Success!"}}, {0, {">Operation failure."}}, {5, {}}};
  for (const Case& c : cases) {
    // A new page for each result lets the separator count start from 0.
    MainTab n64;
    n64.setEnabledButtons(false);
    // The bar is put at 40 of 100 so that its return to 0 of 1 is a visible change.
    n64.setProgress(40, 100);
    EXPECT_TRUE(button(&n64, "Cancel")->isEnabled());
    EXPECT_FALSE(button(&n64, "Dump")->isEnabled());
    const int lines = log_lines(&n64).size();
    n64.print_error(c.err);
    // The slice is as long as the expected text. For result 5 it is empty, so that case rests on
    // the separator and idle checks that follow.
    EXPECT_EQ(log_lines(&n64).mid(lines, c.lines.size()), c.lines) << c.err;
    EXPECT_EQ(separators(&n64), 1);
    EXPECT_EQ(bar(&n64)->maximum(), 1);
    EXPECT_EQ(bar(&n64)->value(), 0);
    EXPECT_TRUE(button(&n64, "Dump")->isEnabled());
    EXPECT_FALSE(button(&n64, "Cancel")->isEnabled());

    FirmwareUpdateTab update;
    update.setEnabledButtons(false);
    update.print_error(c.err);
    EXPECT_EQ(log_lines(&update).mid(4, c.lines.size()), c.lines) << c.err;
    EXPECT_EQ(separators(&update), 1);
    EXPECT_TRUE(button(&update, "Update Firmware")->isEnabled());
  }
}

TEST_F(WindowTest, AboutPageShowsTheProductAndOpensItsLinks) {
  TabAbout about(QFileInfo("/no/such/file"));
  QStringList texts;
  for (QLabel* l : about.findChildren<QLabel*>()) texts << l->text();
  // The labels are told apart only by their place in the object tree, so a label added or moved on
  // the page shifts the indexes below. The count is asserted first because they reach up to 5.
  ASSERT_EQ(texts.size(), 6);
  EXPECT_TRUE(texts[0].startsWith("* Squirrel 3.1 stable\n"));
  EXPECT_TRUE(texts[0].contains("\n\n* Qt 5.7\n"));
  // The known good dumps are No-Intro's, under their licence.
  EXPECT_TRUE(texts[0].contains("\n\n* No-Intro N64 DAT 2026.08.01 (the known good dumps)\n    No-Intro, no-intro.org; CC BY-SA 4.0"));
  EXPECT_EQ(texts[1], "N64 Cartridge Dumper");
  EXPECT_TRUE(texts[3].startsWith("Web site: <a href=\"https://"));
  EXPECT_TRUE(texts[4].startsWith("Email: <a href=\"mailto:"));
  EXPECT_TRUE(texts[5].startsWith("This program and device, called set, enables to:\n"));
  const QList<QLabel*> labels = about.findChildren<QLabel*>();
  // Without this property a QLabel only emits a signal when a link is clicked and opens nothing.
  EXPECT_TRUE(labels[3]->openExternalLinks());
  EXPECT_TRUE(labels[4]->openExternalLinks());
  EXPECT_FALSE(labels[0]->openExternalLinks());
  EXPECT_EQ(about.windowTitle(), "About");
  // The command line's file changes nothing.
  TabAbout other(QFileInfo("."));
  QStringList other_texts;
  for (QLabel* l : other.findChildren<QLabel*>()) other_texts << l->text();
  EXPECT_EQ(other_texts, texts);
}

TEST_F(WindowTest, ScreenshotsOfThePages) {
  TabDialog window(".");
  // The N64 page as it looks after Info on a cartridge with a Japanese alternative name.
  {
    FakeDevice device(n64_header(0xBD8E206D, 0x98C35E1C));
    window.findChild<MainTab*>()->push_info();
  }
  window.setWindowFlags(Qt::Window);
  window.resize(720, 620);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString dir = QString::fromLocal8Bit(qgetenv("Z64_BIN")) + "/../screenshots";
  // mkpath() creates missing parents and also succeeds when the directory is already there, so the
  // test can be repeated.
  ASSERT_TRUE(QDir().mkpath(dir));
  auto* tabs = window.findChild<QTabWidget*>();
  // Indexed by tab, so the names must follow the order of the pages, and another page needs
  // another name here.
  const char* names[] = {"n64", "update", "about"};
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    // Lets the page just selected be laid out and painted before it is grabbed.
    QApplication::processEvents();
    const QString file = dir + "/" + names[i] + ".png";
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
  }
}
}  // namespace
