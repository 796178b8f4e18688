// The N64 page against the simulated dumper, with its file dialogs answered by the test: the
// fixture of the window's job tests. The binaries using it have a dump script beside them.
#pragma once
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_util.h"
#include "fake_device.h"
#include "main_tab.h"
#include "settings.h"
#include "sim_fixture.h"

class JobRequestTest : public AppTest {
 protected:
  static constexpr int kDeadlineMs = 60000;
  static constexpr int kSaveSize = 32768;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());  // where save writes keep backups
    page.show();
    page.setFileQuestions(answer(&save_asked), answer(&open_asked));
  }
  // A file dialog that records its question and answers with `reply`.
  MainTab::FileQuestion answer(QStringList* asked) {
    return [this, asked](QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
      EXPECT_EQ(parent, &page);
      *asked << caption + " | " + start + " | " + filter;
      return reply;
    };
  }
  bool mount(const std::vector<std::string>& args = {"--demo"}) {
    std::string why = z64test::SimVolume::unavailable();
    if (!why.empty()) return false;
    bool ok = sim.start(args);
    EXPECT_TRUE(ok) << sim.error();
    return ok;
  }
  // The demo cartridge with its save in cart.sav, holding `save`.
  bool mount_demo_with_save(const QByteArray& save, std::vector<std::string> more = {}) {
    if (!write(file("cart.sav"), save)) return false;
    more.insert(more.begin(), {"--demo", "--save", file("cart.sav").toStdString()});
    return mount(more);
  }
  void click(const char* text) { QTest::mouseClick(button(&page, text), Qt::LeftButton); }
  // Waits, with the event loop running, until the job's result has come back; keeps the texts
  // the progress bar showed meanwhile.
  bool finished() {
    QElapsedTimer clock;
    clock.start();
    bar_texts.clear();
    while (!button(&page, "Dump")->isEnabled() && clock.elapsed() < kDeadlineMs) {
      QTest::qWait(20);
      const QString text = page.findChild<QProgressBar*>()->text();
      if (bar_texts.isEmpty() || bar_texts.last() != text) bar_texts << text;
    }
    return button(&page, "Dump")->isEnabled();
  }
  // Waits until the log shows line.
  bool logged(const QString& line) {
    QElapsedTimer clock;
    clock.start();
    while (!log_lines(&page).contains(line) && clock.elapsed() < kDeadlineMs) QTest::qWait(5);
    return log_lines(&page).contains(line);
  }
  QStringList since(int line) const { return log_lines(&page).mid(line); }
  // Write RAM with the file in reply, and Cancel once the write has started: the write and its
  // check finish, the old save goes back, the job fails saying it was cancelled.
  void cancel_save_write() {
    click("Write RAM");
    ASSERT_TRUE(logged("Start write save..."));
    click("Cancel");
    ASSERT_TRUE(finished());
    const QStringList lines = from(log_lines(&page), "Start write save...").mid(0, 8);
    EXPECT_EQ(lines, QStringList({"Start write save...", "Write save finish.", "Verifying save...", "Save verified.",
                                  "Writing the previous save back...", "The cartridge keeps its previous save.",
                                  "The job was cancelled.", ">Operation failure."}))
        << lines.join('\n').toStdString();
  }
  // The lines from first on (empty when first is not there).
  static QStringList from(const QStringList& lines, const QString& first) {
    const int at = lines.indexOf(first);
    return at < 0 ? QStringList() : lines.mid(at);
  }
  QString file(const char* name) const { return dir.filePath(name); }
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }
  QStringList backups() const { return QDir(dir.filePath("data/z64aradad/backups")).entryList(QDir::Files); }
  Settings* settings() const { return page.findChild<Settings*>(); }
  // A pick of the user's in the settings box: the combo box (1 ROM size, 2 save type, 3 save
  // size) emits activated, as a click on an item does.
  void pick(int combo, int row) {
    QComboBox* box = settings()->findChildren<QComboBox*>()[combo];
    box->setCurrentIndex(row);
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, row));
  }

  QTemporaryDir dir;
  z64test::SimVolume sim;
  MainTab page;
  QString reply;
  QStringList save_asked, open_asked, bar_texts;
};

inline QByteArray bytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// A FlashRAM cartridge's saves: three of 128 KiB, and a ROM whose header names a FlashRAM row.
class FlashRamJobRequestTest : public JobRequestTest {
 protected:
  // The chip holds saves[0], or chip when given; extra are z64sim's fault options.
  bool mount_flashram(std::vector<std::string> extra = {}, const QByteArray& chip = {}) {
    const std::vector<char> header = n64_header(0xBD8E206D, 0x98C35E1C);
    for (int n = 0; n < 3; ++n) {
      saves[n] = QByteArray(131072, char(0x11 * (n + 1)));
      for (int i = 0; i < saves[n].size(); i += 61) saves[n][i] = char(i / 61 + n);
    }
    if (!write(file("cart.z64"), QByteArray(header.data(), int(header.size()))) || !write(file("cart.sav"), chip.isEmpty() ? saves[0] : chip) ||
        !write(file("1.sav"), saves[1]) || !write(file("2.sav"), saves[2]))
      return false;
    extra.insert(extra.begin(), {"--rom", file("cart.z64").toStdString(), "--flashram", "--save",
                                 file("cart.sav").toStdString()});
    return mount(extra);
  }
  // Clicks a job button answering its dialog with a file of the folder; the job's log lines.
  QString job(const char* text, const char* name) {
    reply = file(name);
    const int before = log_lines(&page).size();
    click(text);
    EXPECT_TRUE(finished());
    return since(before).join("\n");
  }
  QByteArray saves[3];
};
