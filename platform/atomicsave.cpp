#include "platform/atomicsave.h"

#include <QFileInfo>
#include <QSaveFile>

namespace tumblestat {

void SaveFileAtomically(const QString& fileName, const QByteArray& data) {
  const QString cannotCreate = QStringLiteral("Cannot create file ") + fileName;
  if (fileName.isEmpty() || QFileInfo(fileName).isDir())
    throw SaveError(cannotCreate.toStdString());

  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw SaveError(cannotCreate.toStdString());
  if (file.write(data) != data.size() || !file.commit()) {
    throw SaveError("Failed to Save Stream");  // QSaveFile drops its temporary file
  }
}

}  // namespace tumblestat
