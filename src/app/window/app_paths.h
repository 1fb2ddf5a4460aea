// Where the program keeps its setting and where its dialogs first start,
// computed in this one place. Run from its build or a folder of its own, the
// program keeps everything beside the executable; installed under a folder
// the user cannot write (/usr), it uses the user's configuration folder and
// Pictures folder instead.
#pragma once

#include <QString>

// A folder the program may create and replace files in.
bool FolderWritable(const QString& folder);

// "Quorvel.ini" beside the executable when that file can be written there
// (it exists and is writable, or it can be created), otherwise in
// configFolder, which is created if missing.
QString ChooseSettingsFile(const QString& programFolder, const QString& configFolder);

// The folder in which the open and save dialogs first start, ending with a
// separator: the program's own when it can be written, otherwise the
// user's Pictures folder (or, without one, the home folder).
QString DialogStartFolder(const QString& programFolder, const QString& picturesFolder);
