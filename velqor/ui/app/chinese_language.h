#pragma once
// The program's language is Chinese whatever the desktop's locale: Qt's own texts (the buttons of
// message boxes, the file choosers, the date pickers, the editor's context menu) come from Qt's
// Chinese translations, found in the Qt library's translations folder, and dates and numbers
// follow the zh_CN locale.
class QCoreApplication;

// Sets the default locale to zh_CN and installs Qt's Chinese translations into the application,
// with the few texts their catalogue lacks (once; a second call does nothing). False when Qt's base translation could not be loaded: Qt's
// texts then stay in English, and the reason is logged.
bool UseChineseLanguage(QCoreApplication& application);
