// The file name the window's dialogs propose for a cartridge: its title, made safe.
#pragma once
#include <QString>

// `title` as a file name with `extension` ("n64"): characters that file systems or shells take
// specially become "_", runs of blanks one space, leading dots and blanks and trailing ones go,
// and the name stays short enough for temporaries beside it. Empty when nothing is left.
QString file_name_for_title(const QString& title, const QString& extension);
