#pragma once
// The program's name and the folders named after it: the settings folder in the per-user
// configuration folder and the default download directory in the user's documents folder.
#include <QString>

// The running program's file name without folder and without anything from its first dot on
// ("gleanshot" for /usr/bin/gleanshot, "a" for /opt/a.b.exe). Computed once per process.
QString moduleBaseName();

// The base-name rule applied to a full program path: walking back from the last character to the
// second, every "." ends the name there; the first "/" before the last character starts it.
// Without such a "/" the name is empty.
QString moduleBaseNameOf(const QString &programPath);

// The name the two folders below are named after: the module base name, unless a program that
// shares another program's folders (the command-line harvester shares the window program's)
// has set one with useFolderBaseName before the folders are first asked for.
QString folderBaseName();
void useFolderBaseName(const QString &name);

// ~/.config (or $XDG_CONFIG_HOME), "/" and the folder base name. Nothing is created.
QString settingsDirectory();

// ~/Documents (the documents folder), "/" and the folder base name. Nothing is created.
QString defaultDownloadDirectory();
