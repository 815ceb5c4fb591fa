/*
 * Builds the editor's scripts as text for the page to run. Every text placed into a script goes
 * through ScriptString as a JSON string literal, so quotes, backslashes and line breaks end up
 * escaped inside it. The watch script reports the document together with the generation that the
 * replace script set last.
 */
#include "velqor/ui/description/html_edit_scripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Qt's own client side of the web channel, as its library ships it.
QString WebChannelClient() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace

QString ScriptString(const QString& text) {
  // A one-element array gives a correctly escaped string literal between its brackets.
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  // Worked example: a"b becomes ["a\"b"]; dropping the first and last byte leaves "a\"b", quotes
  // included.
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString EditorWatchScript() {
  const QString watch = QStringLiteral(R"(
new QWebChannel(qt.webChannelTransport, function (channel) {
  var editor = channel.objects.%1;
  var report = function () {
    var root = document.documentElement;
    editor.documentChanged(window.velqorGeneration || 0, root ? root.outerHTML : '');
  };
  new MutationObserver(report).observe(document,
      {subtree: true, childList: true, characterData: true, attributes: true});
  report();
});
)").arg(QLatin1String(kEditorChannelObject));
  // The channel client goes first so that QWebChannel exists when the watch code runs; it is empty
  // if the resource cannot be opened.
  return WebChannelClient() + watch;
}

QString ReplaceDocumentScript(const QString& html, int generation) {
  // The generation is filled in first and the HTML literal last, so any % marker inside the HTML
  // is left as it is.
  return QStringLiteral(R"((function (html) {
  window.velqorGeneration = %1;
  var parsed = new DOMParser().parseFromString(html, 'text/html');
  document.replaceChild(document.adoptNode(parsed.documentElement), document.documentElement);
})(%2);)")
      .arg(generation)
      .arg(ScriptString(html));
}

// The array is the script's last expression, so it becomes the result the caller receives.
QString ReadDocumentScript() {
  return QStringLiteral(
      "[window.velqorGeneration || 0, document.documentElement ? document.documentElement.outerHTML : ''];");
}

QString DesignModeScript(bool on) {
  return QStringLiteral("document.designMode = '%1';").arg(on ? QLatin1String("on") : QLatin1String("off"));
}

QString EditingCommandScript(const QString& command, const QString& value) {
  // A command without a value is given none ("null" would become, say, the rule's id).
  if (value.isEmpty()) return QStringLiteral("document.execCommand(%1, false);").arg(ScriptString(command));
  // The two-argument arg fills both markers in one pass, so a % marker in the command cannot
  // capture the value.
  return QStringLiteral("document.execCommand(%1, false, %2);").arg(ScriptString(command), ScriptString(value));
}
