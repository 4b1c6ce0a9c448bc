/*
 * Derives where a saved prefix state lives, the folder from the model's digest and the file name
 * from digest plus text; asking for the folder also changes the disk.
 */
#include "core/llm/prefix_state.h"

#include <QCryptographicHash>
#include <QDir>

#include "core/base/paths.h"

namespace vantu::llm {
namespace {

QString states_root() { return paths::cache_dir() + "/model-state"; }

}  // namespace

QString prefix_state_dir(const QString& model_digest) {
  const QString root = states_root();
  QString dir = root + "/" + model_digest;
  paths::make_private_dir(dir);
  for (const QString& other : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // Keeps one model's states at a time, so asking for another digest's folder deletes these.
    if (other != model_digest) QDir(root + "/" + other).removeRecursively();
  }
  return dir;
}

QString prefix_state_name(const QString& model_digest, const QString& prefix) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(model_digest.toUtf8());
  hash.addData(QByteArrayView("\n", 1));
  hash.addData(prefix.toUtf8());
  return QString::fromLatin1(hash.result().toHex().left(32)) + ".slot";
}

}  // namespace vantu::llm
