#pragma once
// Qt starts its browser engine on the window thread when the first web page of a run is made, and
// that start holds the thread for a second or more on a busy machine. The program starts it at an
// idle moment instead: once its main window was first painted, at the next turn of the event loop,
// the engine's default profile is made and a hidden page loads an empty document (which starts the
// engine's helper process), then goes. The seller's first description page, batch description page
// or picture-space picker then only waits for its own view (bench/description_page_bench.cpp
// measures both).
class QWidget;

// Call once the window is shown, after PrepareWebEngine and with the QApplication existing. A
// window that is never painted starts nothing.
void StartWebEngineWhenPainted(QWidget* window);

// The start itself, at once: the profile made and the hidden page loading, owned by `owner`.
void StartWebEngineNow(QWidget* owner);
