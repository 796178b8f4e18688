// The copy of a cartridge's save that every save write keeps before it writes: so a user who
// picked the wrong file can always put the old save back.
#pragma once
#include <QDateTime>
#include <QString>

#include <cstddef>

// $XDG_DATA_HOME/z64aradad/backups, or ~/.local/share/z64aradad/backups when it is unset or not
// an absolute path.
QString save_backup_dir();

// The file name for a save of the cartridge titled title (empty when unknown) read at when: the
// title made safe for a file name, then the time, ".sav".
QString save_backup_name(const QString& title, const QDateTime& when);

// Writes the save into a new file of that name in save_backup_dir() (a number is added when the
// name is taken; an existing file is never overwritten), as an OutputFile: unnamed until whole,
// then on the disk with its directory entry before returning. The path on success; empty, with
// reason set, on failure (nothing is left behind then).
QString keep_save_backup(const unsigned char* save, size_t length, const QString& name, QString& reason);
