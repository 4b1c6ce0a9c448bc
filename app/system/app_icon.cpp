/*
 * Builds the icon from embedded pictures named by pixel size: a name like "48.png" is added as 48
 * by 48.
 */
#include "app/system/app_icon.h"

#include <QDir>

namespace vantu::app {

QIcon app_icon() {
  QIcon icon;
  const QDir pictures(QStringLiteral(":/app/icon"));
  for (const QString& name : pictures.entryList(QDir::Files)) {
    const int size = name.section('.', 0, 0).toInt();
    icon.addFile(pictures.filePath(name), QSize(size, size));
  }
  return icon;
}

}  // namespace vantu::app
