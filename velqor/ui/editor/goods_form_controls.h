#pragma once
// The goods editor's field form: every control with its id as objectName, laid out in rows. The
// editor page and the batch field form show the same form; each owns its behaviour, this only
// makes the controls. The batch form's check boxes have a third, undetermined state ("leave the
// field alone"), and it carries no "商家编码": that one is each record's own.
#include <array>

#include "velqor/foundation/dates.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class QToolButton;
class QWidget;

struct GoodsFormControls {
  QLineEdit* title;                 // 1126
  QComboBox* category;              // 1139
  QToolButton* chooseCategory;      // 1434
  QLineEdit* shopDirNames;          // 1369
  QToolButton* chooseShopDirs;      // 1435
  QComboBox* province;              // 1443
  QComboBox* city;                  // 1444
  QComboBox* stuffStatus;           // 1445
  QCheckBox* warranty;              // 1446
  QCheckBox* invoice;               // 1447
  QComboBox* auctionType;           // 1448
  QLabel* priceLabel;               // 1462
  QLineEdit* price;                 // 1044
  QLabel* priceUnit;                // 1534
  QLabel* numLabel;                 // 1535
  QLineEdit* num;                   // 1464
  QCheckBox* customIncrement;       // 1473
  QLineEdit* increment;             // 1474
  QLabel* incrementUnit;            // 1475
  QComboBox* freightPayer;          // 1240
  QCheckBox* usePostage;            // 1451
  QComboBox* postage;               // 1452
  std::array<QLineEdit*, 3> fees;   // 1090 "平邮", 1091 "快递", 1092 "EMS"
  std::array<QLabel*, 6> feeLabels; // 1134 to 1138 and 1140
  QCheckBox* discount;              // 1454
  QCheckBox* showcase;              // 1455
  QCheckBox* autoRepost;            // 1459
  QComboBox* validThru;             // 1456
  QRadioButton* publishNow;         // 1463
  QRadioButton* publishTimed;       // 1458
  QRadioButton* publishInStore;     // 1457
  QDateEdit* listDate;              // 1460
  QTimeEdit* listTime;              // 1461
  QLineEdit* outerId;               // 1088
  QLabel* outerIdLabel;             // "商家编码"
};

enum class GoodsFormKind { kEditor, kBatch };

// Makes the controls as children of `form` and lays them out in it.
GoodsFormControls BuildGoodsFormControls(QWidget* form, GoodsFormKind kind = GoodsFormKind::kEditor);

// A date picker's day with a time picker's time, and the two pickers set to one time.
SystemTime PickersTime(const QDateEdit* date, const QTimeEdit* time);
void SetPickersTime(QDateEdit* date, QTimeEdit* time, const SystemTime& at);
