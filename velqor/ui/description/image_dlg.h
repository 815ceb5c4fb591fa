#pragma once
// The picture-space picker: a browser window on the shop's picture space, reached through the
// logged-in session's single sign-on. The page answers by navigating to "tba:" addresses: a
// picture's address chooses it (the dialog ends with OK), "windowclose" closes it.
#include <QDialog>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "shared/tstring.h"
#include "velqor/ui/description/picture_space_rules.h"

class CTbManager;
class IPrompt;
class QWebEngineProfile;

// The page of the picker: "tba:" navigations never load; they are handed to the picker.
class CPictureSpacePage final : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit CPictureSpacePage(QWebEngineProfile* profile, QObject* parent = nullptr);

 signals:
  void Answered(const PictureSpaceNavigation& answer);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
};

// The browser view of the picker.
class CHookHtmlView final : public QWebEngineView {
  Q_OBJECT

 public:
  CHookHtmlView(QWebEngineProfile* profile, QWidget* parent);
  CPictureSpacePage* Page() const { return page_; }

 private:
  CPictureSpacePage* page_;
};

class CImageDlg final : public QDialog {
  Q_OBJECT

 public:
  // Null entries stand for the program's manager and for message boxes over the dialog.
  explicit CImageDlg(QWidget* parent = nullptr, CTbManager* manager = nullptr, IPrompt* prompt = nullptr);
  ~CImageDlg() override;

  // After OK: the chosen picture's address.
  tstring ChosenAddress() const { return chosen_; }
  // The browser view, made once the shown dialog said that it is opening (web_view_opening.h);
  // null before.
  CHookHtmlView* View() const { return view_; }
  // Asks the logged-in session for the picture list page and shows it; without an address the
  // seller is told why and the dialog closes (Cancel). Runs once, shortly after the view is made.
  void OpenPictureSpace();

 protected:
  // Enter and Escape belong to the page (a search field, say), not to the dialog: they never
  // close it.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The profile and the view (a profile also starts the browser engine when nothing did before).
  void MakeView();
  void OnAnswer(const PictureSpaceNavigation& answer);

  CTbManager* manager_;
  IPrompt* prompt_;
  QWebEngineProfile* profile_;
  CHookHtmlView* view_;
  tstring chosen_;
};
