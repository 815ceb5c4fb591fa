#pragma once
// What Qt WebEngine needs before the QApplication exists. The program's start-up and every test
// program that shows an HTML view call PrepareWebEngine first thing in main (or before their
// first QApplication).
//
// - The "tba" scheme is registered: the picture-space page answers by navigating to "tba:"
//   addresses, and the picker must see those navigations rather than an unknown-scheme error.
// - OpenGL contexts are shared, as WebEngine asks of widget programs.
// - Run as root, Chromium refuses to start with its sandbox; without a display (the offscreen
//   platform of tests and CI) it has no GPU to use. In those cases the sandbox is turned off and
//   "--disable-gpu" is added to the Chromium flags (flags already set are kept).

// Call once, before the QApplication is made.
void PrepareWebEngine();

// The scheme of the picture-space page's answers, without the colon.
inline constexpr char kPictureSpaceScheme[] = "tba";
