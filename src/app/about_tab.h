// The About page: product, libraries, maker and what the program is for.
#pragma once
#include <QFileInfo>
#include <QWidget>

class QGroupBox;
class QLabel;
class QVBoxLayout;

class TabAbout : public QWidget {
  Q_OBJECT

 public:
  // The file named on the command line is accepted and not used.
  explicit TabAbout(const QFileInfo& file_info, QWidget* parent = nullptr);

 private:
  QVBoxLayout* m_layout;
  QGroupBox* m_group;
  QLabel* m_product;
  QLabel* m_maker;
  QLabel* m_description;
  QLabel* m_web_site;
  QVBoxLayout* m_group_layout;
};
