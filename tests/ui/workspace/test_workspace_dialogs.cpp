// The one-line input dialog and the link viewer.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/ui/ui_test_app.h"
#include "velqor/ui/workspace/simple_input_dlg.h"
#include "velqor/ui/workspace/url_viewer.h"

namespace {

TEST(SimpleInputDlg, ShowsItsTextsAndKeepsTheValueOnOk) {
  ui_test::TestApplication();
  CSimpleInputDlg dialog;
  dialog.value = QStringLiteral("旧值");
  std::string title;
  std::string prompt;
  // exec blocks in its own event loop, so the reads and clicks are posted with a zero timer and
  // run once that loop has started.
  QTimer::singleShot(0, &dialog, [&] {
    title = dialog.windowTitle().toStdString();
    prompt = dialog.findChild<QLabel*>("1003")->text().toStdString();
    QLineEdit* edit = dialog.findChild<QLineEdit*>("1041");
    EXPECT_EQ(edit->text().toStdString(), "旧值");
    edit->setText(QStringLiteral("新值"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
  });
  // The click on the button named "1" inside the posted call ends exec; the texts read there are
  // compared only after exec returns.
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(title, "请在下面入内容！");
  EXPECT_EQ(prompt, "请在这里输入内容：");
  EXPECT_EQ(dialog.value.toStdString(), "新值");

  // A second run on the same dialog: text typed and then rejected with the button named "2" must
  // leave value as the first run's accept set it.
  QTimer::singleShot(0, &dialog, [&] {
    dialog.findChild<QLineEdit*>("1041")->setText(QStringLiteral("丢弃"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(dialog.value.toStdString(), "新值");
}

TEST(UrlViewer, CopiesTheAddressAndStaysOpenUntilClosed) {
  ui_test::TestApplication();
  // Emptied first, so the clipboard check at the end can only pass through the copy click.
  QGuiApplication::clipboard()->clear();
  const QString address = QStringLiteral("http://item.taobao.localhost:18080/item.htm?id=152000000251");
  CUrlViewer viewer(address);
  bool openAfterCopy = false;
  bool addressFits = false;
  std::string copyCaption;
  QTimer::singleShot(0, &viewer, [&] {
    QLineEdit* edit = viewer.findChild<QLineEdit*>("1041");
    // The line edit must be wider than the address drawn in its font, so the whole address shows.
    addressFits = edit->width() > edit->fontMetrics().horizontalAdvance(address);
    QPushButton* copy = viewer.findChild<QPushButton*>("1");
    copyCaption = copy->text().toStdString();
    QTest::mouseClick(copy, Qt::LeftButton);
    // Read right after the copy click: copying must not close the viewer; only the click on "2"
    // below ends exec.
    openAfterCopy = viewer.isVisible();
    QTest::mouseClick(viewer.findChild<QPushButton*>("2"), Qt::LeftButton);
  });
  viewer.exec();
  EXPECT_EQ(viewer.windowTitle().toStdString(), "外部链接");
  EXPECT_EQ(copyCaption, "复制");
  EXPECT_TRUE(openAfterCopy);
  EXPECT_TRUE(addressFits);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), address.toStdString());
}

}  // namespace
