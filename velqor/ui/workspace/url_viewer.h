#pragma once
// The link viewer: an address shown in the input dialog titled "外部链接", with "复制" (puts the
// address on the clipboard, the dialog stays open) and "关闭".
#include "velqor/ui/workspace/simple_input_dlg.h"

class CUrlViewer final : public CSimpleInputDlg {
  Q_OBJECT

 public:
  explicit CUrlViewer(const QString& address, QWidget* parent = nullptr);

  // "复制": the value onto the clipboard.
  void accept() override;
};
