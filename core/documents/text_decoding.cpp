/*
 * Turns a file's bytes into a QString, or into a view of those same bytes when they already are
 * UTF-8. UTF-16 marks are tested before the check for zero bytes, because ordinary UTF-16 text is
 * full of zeros and would be refused as binary. Strict UTF-8 comes next, and Windows-1252 last,
 * since it has a character for each byte value and cannot fail. RTF takes a separate path, where a
 * code page number picks a reusable decoder function.
 */
#include "core/documents/text_decoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <memory>

#include "core/base/text.h"
#include "core/documents/document_error.h"

namespace vantu::documents {
namespace {

// Bytes 0x80..0x9F of Windows-1252; the undefined ones map to themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr qsizetype kZeroProbeBytes = 8192;

QString decode_utf16(const QByteArray& bytes, QStringConverter::Encoding encoding) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  return decoder.decode(bytes);
}

// One converter per decoder: opening a converter by name costs far more than a short decode.
ByteDecoder named_decoder(const char* name) {
  // QStringDecoder can be moved but not copied, while std::function needs a copyable callable, so
  // copies of the lambda share one converter. Stateless keeps a character cut short in one call
  // from leaking into the next.
  auto decoder = std::make_shared<QStringDecoder>(name, QStringConverter::Flag::Stateless);
  if (!decoder->isValid()) return decode_windows_1252;
  return [decoder](const QByteArray& bytes) { return QString(decoder->decode(bytes)); };
}

// Over 1% zero bytes at the start: not a text file.
void refuse_binary(const QByteArray& bytes) {
  const qsizetype probe = std::min(bytes.size(), kZeroProbeBytes);
  const qsizetype zeros = std::count(bytes.begin(), bytes.begin() + probe, '\0');
  // Integer form of the 1% rule: with 8192 bytes probed, 81 zeros give 8100 and pass, 82 give 8200
  // and are refused. An empty file compares 0 with 0 and passes.
  if (zeros * 100 > probe) throw DocumentError("unsupported", kNotTextMessage);
}

}  // namespace

std::optional<QByteArrayView> utf8_as_is(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return std::nullopt;
  refuse_binary(bytes);
  if (!QByteArrayView(bytes).isValidUtf8()) return std::nullopt;
  // The view borrows from `bytes`, so it must not outlive them.
  return QByteArrayView(bytes).sliced(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

QString decode_windows_1252(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    // Where char is signed, 0x80 and above would be negative and miss the range test below.
    const auto byte = static_cast<unsigned char>(c);
    *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
  }
  return text;
}

QString decodeText(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE")) return decode_utf16(bytes.mid(2), QStringConverter::Utf16LE);
  if (bytes.startsWith("\xFE\xFF")) return decode_utf16(bytes.mid(2), QStringConverter::Utf16BE);
  refuse_binary(bytes);
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  // One invalid sequence sends the whole file to Windows-1252, so a text does not mix two
  // encodings.
  if (utf8.hasError()) return decode_windows_1252(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

ByteDecoder rtfCodePage(int code_page) {
  switch (code_page) {
    case 65001:
      return [](const QByteArray& bytes) { return text::from_utf8_lossy(bytes); };
    case 932:
      return named_decoder("Shift_JIS");
    case 936:
      return named_decoder("GBK");
    case 949:
      return named_decoder("EUC-KR");
    case 950:
      return named_decoder("Big5");
    case 1252:
      return decode_windows_1252;
    default:
      return named_decoder(QByteArray("windows-" + QByteArray::number(code_page)).constData());
  }
}

}  // namespace vantu::documents
