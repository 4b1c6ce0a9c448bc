#include "core/llm/sha256_file.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/errors.h"

namespace vantu::llm {
namespace {

// Bytes that differ from block to block, so a block read twice or skipped changes the digest.
QByteArray varied_bytes(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char((std::uint64_t(i) * 2654435761u) >> 13);
  return bytes;
}

TEST(Sha256File, DigestsFilesOfAnySize) {
  // Beyond the published vectors, files that end exactly on and just past a block boundary are
  // checked against Qt's independent implementation.
  const QByteArray two_blocks = varied_bytes(2 * kDigestBlockSize);
  const QByteArray past_blocks = varied_bytes(3 * kDigestBlockSize + 1);
  const struct {
    const char* name;
    QByteArray content;
    std::string digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two whole blocks", two_blocks,
       QCryptographicHash::hash(two_blocks, QCryptographicHash::Sha256).toHex().toStdString()},
      {"one byte past three blocks", past_blocks,
       QCryptographicHash::hash(past_blocks, QCryptographicHash::Sha256).toHex().toStdString()},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    const QString path = dir.filePath("file");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.content);
    file.close();
    EXPECT_EQ(sha256_file(path), c.digest) << c.name;
  }
}

TEST(Sha256File, FailsWithTheSystemsText) {
  QTemporaryDir dir;
  const struct {
    QString path;
    const char* message;
  } cases[] = {
      {dir.filePath("absent"), "No such file or directory"},
      {dir.path(), "Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      sha256_file(c.path);
      ADD_FAILURE() << "no error for " << c.path.toStdString();
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace vantu::llm
