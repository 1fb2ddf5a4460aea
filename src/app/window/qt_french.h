// Qt's own texts in French: the file dialogs, the question before replacing
// a file, the buttons of message boxes. The translations come from the
// system's Qt (Debian's qt6-translations-l10n), wherever Quorvel itself is
// installed.
#pragma once

class QCoreApplication;

// Installs them into app. Without the translations on the machine, returns
// false and Qt keeps its English texts; the program starts all the same.
bool InstallQtFrench(QCoreApplication& app);
