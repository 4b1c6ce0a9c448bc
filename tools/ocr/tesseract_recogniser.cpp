#include "tools/ocr/tesseract_recogniser.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>

#include "tools/ocr/confusables.h"
#include "tools/ocr/decode.h"
#include "tools/ocr/monospace.h"
#include "tools/ocr/prepare.h"
#include "tools/ocr/quotes.h"
#include "tools/ocr/text_lines.h"
#include "tools/ocr/underscores.h"
#include "tools/ocr/unread_ink.h"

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

struct TextDeleter {
  void operator()(char* text) const { delete[] text; }
};

using Text = std::unique_ptr<char[], TextDeleter>;

int clamp_percent(float percent) { return int(std::clamp(percent, 0.0f, 100.0f)); }

// The characters of the word the iterator stands at, each with the engine's readings.
std::vector<Symbol> read_symbols(const tesseract::ResultIterator& word) {
  std::vector<Symbol> symbols;
  const std::unique_ptr<tesseract::ResultIterator> symbol(new tesseract::ResultIterator(word));
  do {
    const Text text(symbol->GetUTF8Text(tesseract::RIL_SYMBOL));
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!text || !symbol->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
      return {};
    }
    Symbol read{
        {left, top, right - left, bottom - top},
        {Choice{text.get(), clamp_percent(symbol->Confidence(tesseract::RIL_SYMBOL)) / 100.0f}}};
    tesseract::ChoiceIterator choice(*symbol);
    do {
      const char* other = choice.GetUTF8Text();
      if (!other || read.choices.front().text == other) continue;
      read.choices.push_back({other, clamp_percent(choice.Confidence()) / 100.0f});
    } while (choice.Next());
    symbols.push_back(std::move(read));
  } while (!symbol->IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
           symbol->Next(tesseract::RIL_SYMBOL));
  return symbols;
}

// The recognised words, line by line.
std::vector<TextLine> read_lines(tesseract::TessBaseAPI& api) {
  std::vector<TextLine> lines;
  const std::unique_ptr<tesseract::ResultIterator> word(api.GetIterator());
  if (!word) return lines;
  const auto level = tesseract::RIL_WORD;
  bool new_line = true;
  do {
    if (word->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) new_line = true;
    if (word->Empty(level)) continue;
    const Text text(word->GetUTF8Text(level));
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!text || !*text.get() || !word->BoundingBox(level, &left, &top, &right, &bottom)) continue;
    if (new_line) lines.emplace_back();
    new_line = false;
    const float confidence = std::clamp(word->Confidence(level) / 100.0f, 0.0f, 1.0f);
    // Screen text stands level: the baseline's height halfway along the word will do.
    int x1 = 0, y1 = bottom, x2 = 0, y2 = bottom;
    word->Baseline(level, &x1, &y1, &x2, &y2);
    lines.back().push_back({text.get(),
                            {left, top, right - left, bottom - top},
                            confidence,
                            (y1 + y2) / 2,
                            read_symbols(*word)});
  } while (word->Next(level));
  return lines;
}

// A box in the pixels of the prepared image as fractions of the original, origin bottom left.
NormalisedRect normalised(const PixelRect& box, const PreparedImage& prepared) {
  const double width = prepared.content_width;
  const double height = prepared.content_height;
  const double top = (box.y - prepared.border) / height;
  const double bottom = (box.y + box.h - prepared.border) / height;
  return {(box.x - prepared.border) / width, 1.0 - bottom, box.w / width, bottom - top};
}

}  // namespace

std::vector<Observation> TesseractRecogniser::recognise(const std::string& path,
                                                        const std::string& languages) {
  StderrCapture capture;
  const PixPtr original = decode_first_image(path);
  if (!original) throw ImageUnreadable();

  // Loading the language data is about a quarter of a run and needs nothing of the image, so it
  // goes on a second thread while this one prepares the image. It starts only once the file has
  // proved to be an image: a bad file is refused without waiting for it. The future's destructor
  // waits for it on every way out.
  tesseract::TessBaseAPI api;
  std::future<int> loaded = std::async(std::launch::async, [&api, &languages] {
    return api.Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY);
  });
  const PreparedImage prepared = prepare(original.get());
  if (!prepared.pix) throw ImageUnreadable();
  if (loaded.get() != 0) {
    throw RecognitionFailed(one_line(capture.text(), "the language data could not be loaded"));
  }
  // A terminal or an editor is one block of rows on a character grid. The layout pass would cut
  // its columns (permissions, sizes, dates, names) into blocks of their own and lose the narrow
  // ones; read as one uniform block, every row comes whole.
  const bool monospace = looks_monospace(prepared.pix.get(), prepared.letter_height);
  api.SetPageSegMode(monospace ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
  // The image is already dark text on a light ground everywhere; a second, inverted reading of
  // doubtful lines only costs time.
  api.SetVariable("tessedit_do_invert", "0");
  // Each character's alternative readings, for choosing between look-alikes.
  api.SetVariable("lstm_choice_mode", "2");
  api.SetImage(prepared.pix.get());
  if (api.Recognize(nullptr) != 0) {
    throw RecognitionFailed(one_line(capture.text(), "the engine could not read the image"));
  }

  std::vector<TextLine> lines = read_lines(api);
  if (!monospace) {
    // The narrow columns the layout pass garbled or dropped, each read as a block of its own.
    drop_vertical_readings(lines);
    const std::vector<UnreadArea> areas =
        unread_areas(prepared.pix.get(), lines, prepared.letter_height);
    if (!areas.empty()) api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    for (const auto& area : areas) {
      api.SetRectangle(area.rect.x, area.rect.y, area.rect.w, area.rect.h);
      if (api.Recognize(nullptr) == 0) add_second_reading(lines, read_lines(api), area);
    }
  }
  apply_marks(lines, prepared.marks);
  std::vector<TextLine> rows = join_rows(std::move(lines));
  place_on_grid(rows, monospace);
  drop_icons(rows);
  restore_underscores(rows, prepared.pix.get());
  choose_quotes(rows, prepared.pix.get());
  choose_confusables(rows);

  std::vector<Observation> observations;
  const double width = pixGetWidth(original.get());
  const double height = pixGetHeight(original.get());
  for (const auto& code : prepared.codes) {
    const PixelRect& r = code.rect;
    observations.push_back({{r.x / width, 1.0 - (r.y + r.h) / height, r.w / width, r.h / height},
                            Candidate{code.text, 1.0f}});
  }
  for (const auto& cell : split_at_gaps(rows)) {
    const std::string text = text_of(cell.words);
    // A word of blanks alone (the engine reading the gap of a grid) is no line.
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    observations.push_back(
        {normalised(box_of(cell), prepared), Candidate{text, confidence_of(cell.words)}});
  }
  return observations;
}

}  // namespace vantu_ocr
