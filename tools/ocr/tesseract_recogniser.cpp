#include "tools/ocr/tesseract_recogniser.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tools/ocr/prepare.h"

namespace vantu_ocr {
namespace {

// Holds back everything written to file descriptor 2 while it lives: the engine and the decoder
// report warnings and errors there on their own, and the tool's standard error must carry only
// its one message line.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    m_file = memfd_create("vantu-ocr-stderr", MFD_CLOEXEC);
    if (m_file < 0) m_file = open("/dev/null", O_WRONLY | O_CLOEXEC);
    m_saved = dup(2);
    if (m_file >= 0 && m_saved >= 0) dup2(m_file, 2);
  }
  ~StderrCapture() {
    restore();
    if (m_file >= 0) close(m_file);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture and gives what was written.
  std::string text() {
    restore();
    std::string text;
    if (m_file < 0 || lseek(m_file, 0, SEEK_SET) < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = read(m_file, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  void restore() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
    m_saved = -1;
  }

  int m_file = -1;
  int m_saved = -1;
};

// The engine's report as one line: its lines joined as sentences.
std::string one_line(const std::string& report, const std::string& fallback) {
  std::string joined;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(start, end - start);
    start = end + 1;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    if (!joined.empty()) joined += ' ';
    joined += line;
    if (std::string_view(".!?:").find(line.back()) == std::string_view::npos) joined += '.';
  }
  return joined.empty() ? fallback : joined;
}

// The engine ends every line's text with its line separator, and a paragraph's last line with the
// paragraph separator as well; both are line feeds.
std::string without_terminator(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct TextDeleter {
  void operator()(char* text) const { delete[] text; }
};

}  // namespace

std::vector<Observation> TesseractRecogniser::recognise(const std::string& path) {
  StderrCapture capture;
  PixPtr original(pixRead(path.c_str()));
  if (!original) throw ImageUnreadable();
  const PreparedImage prepared = prepare(original.get());
  if (!prepared.pix) throw ImageUnreadable();

  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
    throw RecognitionFailed(one_line(capture.text(), "the language data could not be loaded"));
  }
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(prepared.pix.get());
  if (api.Recognize(nullptr) != 0) {
    throw RecognitionFailed(one_line(capture.text(), "the engine could not read the image"));
  }

  std::vector<Observation> observations;
  std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator());
  if (!line) return observations;
  const double width = prepared.content_width;
  const double height = prepared.content_height;
  const tesseract::PageIteratorLevel level = tesseract::RIL_TEXTLINE;
  do {
    if (line->Empty(level)) continue;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!line->BoundingBox(level, &left, &top, &right, &bottom)) continue;
    Observation observation;
    const double top_fraction = (top - prepared.border) / height;
    const double bottom_fraction = (bottom - prepared.border) / height;
    observation.bounding_box = {(left - prepared.border) / width, 1.0 - bottom_fraction,
                                (right - left) / width, bottom_fraction - top_fraction};
    const std::unique_ptr<char[], TextDeleter> text(line->GetUTF8Text(level));
    std::string best = text ? without_terminator(text.get()) : std::string();
    if (!best.empty()) {
      const float confidence = std::clamp(line->Confidence(level) / 100.0f, 0.0f, 1.0f);
      observation.best = Candidate{std::move(best), confidence};
    }
    observations.push_back(std::move(observation));
  } while (line->Next(level));
  return observations;
}

}  // namespace vantu_ocr
