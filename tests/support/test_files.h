// Files a test writes for the code under test to read.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantu::testing {

// Writes the bytes to `path`, creating its directory and replacing any file there, and gives the
// path. Stops the test program when the file cannot be written: no test can go on without it.
QString write_test_file(const QString& path, const QByteArray& bytes);

}  // namespace vantu::testing
