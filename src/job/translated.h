// Texts made below the toolkit, translated: each source text through the toolkit's translation call
// in the context it names.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "user_text.h"

QString translated(const UserText& text);
QStringList translated(const std::vector<UserText>& lines);
