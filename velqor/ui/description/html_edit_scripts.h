#pragma once
// The HTML editor's own scripts. They run in the editor's world, apart from the description's
// page (whose scripts never run), and talk to the editor through a web channel.
#include <QString>

// The name under which the editor's receiver is known to its scripts.
inline constexpr char kEditorChannelObject[] = "velqorEditor";

// Runs once the empty document is ready: tells the editor the document's HTML now and after
// every change, each time with the generation of the document it set last.
QString EditorWatchScript();
// Replaces the whole document by the HTML (parsed apart, so that none of its scripts can run)
// and marks it as the document of that generation.
QString ReplaceDocumentScript(const QString& html, int generation);
QString DesignModeScript(bool on);
// The document as it stands now, as the script's result: [its generation, its HTML].
QString ReadDocumentScript();
// One editing command of the document on its selection; `value` may be empty.
QString EditingCommandScript(const QString& command, const QString& value);
// The text as a script's string literal.
QString ScriptString(const QString& text);
