#pragma once
// Start-up of the browser engine and the folder of the browser's profile.
#include <QString>

// Call once before the application object is made: lets the engine share the interface's OpenGL
// contexts and, only when the program runs as root (where the engine's sandbox cannot start),
// turns the sandbox off. A normal user keeps the sandbox.
void prepareBrowserEngine();

// Where the browser keeps its cookies, history and cache between runs: the folder beside the
// settings folder, "<settings folder>-browser" (~/.config/gleanshot-browser). Nothing is created.
QString browserProfileDirectory();
