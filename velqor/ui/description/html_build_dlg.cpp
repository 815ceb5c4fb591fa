/*
 * Builds the description page: a notice label above a tab widget that holds the WYSIWYG editor and
 * the source editor. ShowGoods fills both tabs, or, for a description too long to show, puts the
 * notice in their place and disables the tabs. Switching tabs copies the text from the tab being
 * left into the other one. Saving and moving pictures read the HTML of the tab shown and hand it
 * to the owner through ExtractBody. Prompts, wait dialogs and the manager come from SetServices,
 * and each missing one falls back to the program's own.
 */
#include "velqor/ui/description/html_build_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/format.h"
#include "velqor/foundation/browser.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/prompt.h"
#include "velqor/link/desc_images.h"
#include "velqor/link/desc_images_map.h"
#include "velqor/link/html_build.h"
#include "velqor/link/tb_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/html_build_rules.h"
#include "velqor/ui/description/html_edit.h"
#include "velqor/ui/description/source_edit.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/wait_dialog.h"

namespace {

namespace ids = description_ids;
constexpr char16_t kHint[] = u"提示";

}  // namespace

// Both editors are parented to tabs_ before addTab. currentChanged is connected only after the
// first tab and the design index are set, so OnTabChanged never runs during construction, and
// shownTab_ starts out matching the tab actually shown.
CHtmlBuildDlg::CHtmlBuildDlg(IHtmlBuild* owner, QWidget* parent)
    : QWidget(parent),
      owner_(owner),
      notice_(new QLabel(this)),
      tabs_(new QTabWidget(this)),
      editor_(new CHtmlEdit(tabs_)),
      source_(new CSourceEdit(tabs_)) {
  notice_->setObjectName(QLatin1String(kNoticeName));
  notice_->setWordWrap(true);
  notice_->setMargin(8);
  notice_->hide();
  tabs_->setObjectName(QString::number(ids::kTabs));
  tabs_->addTab(editor_, QStringLiteral("所见即所得"));
  tabs_->addTab(source_, QStringLiteral("HTML源码"));
  tabs_->setCurrentIndex(kDesignTab);
  editor_->SetDesignMode(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(notice_);
  layout->addWidget(tabs_);
  connect(tabs_, &QTabWidget::currentChanged, this, &CHtmlBuildDlg::OnTabChanged);
  // The source editor reports a cut text with a message, and the message is shown in an
  // information box over the page.
  connect(source_, &CLimitedTextEdit::TextCut, this,
          [this](const QString& message) { Prompt().MessageBox(FromQString(message), kHint, kMbOk | kMbIconInformation); });
}

CHtmlBuildDlg::~CHtmlBuildDlg() = default;

void CHtmlBuildDlg::SetServices(const HtmlBuildServices& services) { services_ = services; }

CTbManager& CHtmlBuildDlg::Manager() const { return services_.manager ? *services_.manager : TbManager(); }

// Made on first use and owned by the page, so every later message box reuses the same prompt.
IPrompt& CHtmlBuildDlg::Prompt() {
  if (services_.prompt) return *services_.prompt;
  if (!ownPrompt_) ownPrompt_ = std::make_unique<CWidgetPrompt>(this);
  return *ownPrompt_;
}

IJobRunner& CHtmlBuildDlg::Jobs() {
  if (services_.jobs) return *services_.jobs;
  // The page's own job runner shows its messages through Prompt(), so a supplied prompt also
  // serves the wait dialogs.
  if (!ownJobs_) ownJobs_ = std::make_unique<CDialogJobRunner>(this, &Prompt());
  return *ownJobs_;
}

void CHtmlBuildDlg::ShowGoods(int64_t id, tstring_view html) {
  // The notice is empty while html.size() is within the limit, and then the HTML is shown as
  // given.
  ShowGoodsOrNotice(id, html, DescriptionTooLongText(html.size(), kLongestShownDescription));
}

void CHtmlBuildDlg::ShowGoods(const DescriptionToShow& description) {
  // The file size is checked first: such a description was never read, so there is no text to
  // measure.
  if (description.fileBytes != 0)
    ShowGoodsOrNotice(description.id, {}, DescriptionFileTooLongText(description.fileBytes, kLongestShownDescription));
  else if (description.length != 0)
    ShowGoodsOrNotice(description.id, {}, DescriptionTooLongText(description.length, kLongestShownDescription));
  else
    ShowGoods(description.id, description.html);
}

void CHtmlBuildDlg::ShowGoodsOrNotice(int64_t id, tstring_view html, tstring notice) {
  goodsId_ = id;
  hiddenNotice_ = std::move(notice);
  notice_->setText(ToQString(hiddenNotice_));
  notice_->setVisible(!hiddenNotice_.empty());
  tabs_->setEnabled(hiddenNotice_.empty());
  // Nothing of the goods shown before stays in the tabs.
  const tstring_view shown = hiddenNotice_.empty() ? html : tstring_view();
  source_->SetText(shown);
  editor_->SetHtml(shown);
}

bool CHtmlBuildDlg::OnCommand(int id) {
  switch (id) {
    case ids::kSaveDescription: SaveDescription(); return true;
    case ids::kOpenWebEditor: OpenWebEditor(); return true;
    case ids::kMoveHotlinkedImages: MoveHotlinkedImages(); return true;
    // Copies the source text into the editing view without clearing the source's modified flag.
    case ids::kSourceEdit: editor_->SetHtml(source_->Text()); return true;
    default: return false;
  }
}

// Leaving the design tab always copies the editor's document into the source tab. Leaving the
// source tab copies back only edited text, and design mode is asserted first. Clearing the flag
// afterwards stops a later switch without edits from overwriting the editing view.
void CHtmlBuildDlg::OnTabChanged(int index) {
  const int left = shownTab_;
  shownTab_ = index;
  if (left == kDesignTab) {
    tstring html;
    editor_->GetHtml(html);
    source_->SetText(html);
  } else if (left == kSourceTab && source_->IsModified()) {
    editor_->RunCommand(ids::kDesignMode);
    editor_->SetHtml(source_->Text());
    source_->SetModified(false);
  }
}

tstring CHtmlBuildDlg::CurrentHtml() {
  // The source tab may hold edits not yet copied into the editor, so the text is read from the tab
  // shown.
  if (tabs_->currentIndex() != kDesignTab) return source_->Text();
  tstring html;
  editor_->GetHtml(html);
  return html;
}

bool CHtmlBuildDlg::RefusedAsTooLong() {
  if (hiddenNotice_.empty()) return false;
  Prompt().MessageBox(hiddenNotice_, kHint, kMbOk | kMbIconInformation);
  return true;
}

void CHtmlBuildDlg::SaveDescription() {
  // Id 0 means the record has not been saved yet; batch mode saves without an id.
  if (goodsId_ == 0 && !batchMode_) {
    Prompt().MessageBox(u"请先保存记录再保存描述！", u"", kMbOk);
    return;
  }
  if (RefusedAsTooLong()) return;
  ExtractBody(CurrentHtml());
}

void CHtmlBuildDlg::ExtractBody(tstring_view html) {
  if (owner_) owner_->SaveDescriptionHtml(0, goodsId_, ExtractBodyText(html, batchMode_), true);
}

void CHtmlBuildDlg::OpenWebEditor() {
  // The local editor is told which program window asks; the process id names it well enough.
  OpenUrlInIE(WebEditorAddress(GetPreferences().TCPPort, goodsId_, QCoreApplication::applicationPid()));
}

// The checks run in order: too long, logged in, matching account with a link, confirmation,
// non-empty HTML. Agreeing to log in only starts the login and then returns, so the seller runs
// the command again afterwards.
void CHtmlBuildDlg::MoveHotlinkedImages() {
  if (RefusedAsTooLong()) return;
  CTbManager& manager = Manager();
  if (!manager.IsLoggedIn()) {
    if (Prompt().MessageBox(u"当前未登录淘宝网，请登录淘宝网上再执行此操作，要现在登录吗？", kHint, kMbYesNo) == kIdYes)
      manager.EnsureLogin(1);
    return;
  }
  const tag_TbUser* current = manager.Accounts().Current();
  if (!current || current != manager.LoggedInAccount() || !manager.Link()) {
    Prompt().MessageBox(u"您操作的数据与当前登录的淘宝帐号不符，请重新登录。", kHint, kMbOk | kMbIconInformation);
    return;
  }
  if (Prompt().MessageBox(u"宝贝描述中的盗链图片将转存至您的淘宝图片空间，是否继续？", kHint, kMbYesNo) != kIdYes) return;
  const tstring html = CurrentHtml();
  if (html.empty()) {
    Prompt().MessageBox(u"描述无数据，勿需使用此功能", u"", kMbOk | kMbIconInformation);
    return;
  }
  tstring converted;
  int failed = 0;
  // A non-zero result means `converted` differs from `html`. `failed` counts the pictures that
  // stay hot-linked.
  const bool changed = ConvertDescImages(Jobs(), *manager.Link(), html, converted, &failed) != 0;
  // Pictures that could not be moved keep their addresses and are tried again next time; the
  // seller is told, so that "nothing to do" is never said of a description that still has them.
  const tstring failures =
      failed > 0 ? platform::Format(u"有%d张图片未能转存，下次执行此功能时将重试。", failed) : tstring();
  if (!changed) {
    // For example, with no change and failed == 2, only the failure count is shown, never the
    // "nothing found" message.
    Prompt().MessageBox(failed > 0 ? failures : tstring(u"没有发现需要处理的图片项"), u"", kMbOk | kMbIconInformation);
    return;
  }
  // The image index is saved before either tab or the owner gets the converted text.
  DescImageMap().SaveDescImageIndex();
  source_->SetText(converted);
  editor_->SetHtml(converted);
  ExtractBody(converted);
  Prompt().MessageBox(failed > 0 ? u"操作完成\r\n" + failures : tstring(u"操作完成"), u"", kMbOk | kMbIconInformation);
}
