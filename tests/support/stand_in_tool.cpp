/*
 * Turns the given shell commands into an owner-executable script in a temporary directory, closed
 * before the constructor returns.
 */
#include "tests/support/stand_in_tool.h"

#include <QFile>

namespace vantu::ocr::testing {

StandInTool::StandInTool(const QString& body) : m_path(m_dir.filePath("vantu-ocr")) {
  QFile file(m_path);
  if (file.open(QIODevice::WriteOnly)) file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace vantu::ocr::testing
