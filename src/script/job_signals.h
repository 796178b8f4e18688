// Raising the job's signals from the script layer.
#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include "famicom_thread.h"

// The signals go through the meta-object system, so this library needs only the record's
// declaration and not the job library, which calls into us.
inline void job_log(FamicomThread* job, const QString& text) {
  QMetaObject::invokeMethod(job, "log", Qt::DirectConnection, Q_ARG(QString, text));
}
inline void job_progress(FamicomThread* job, int ile, int max) {
  QMetaObject::invokeMethod(job, "set_progress", Qt::DirectConnection, Q_ARG(int, ile), Q_ARG(int, max));
}
// The user-visible texts of the job share the job thread's translation context.
inline QString job_tr(const char* text) { return QCoreApplication::translate("FamicomThread", text); }
