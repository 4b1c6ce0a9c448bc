// vantu-ocr: recognises the text lines of one image file and prints them, with their boxes and
// confidences, as one JSON object. See tool.h for the contract.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/ocr/tesseract_recogniser.h"
#include "tools/ocr/tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  vantu_ocr::TesseractRecogniser recogniser;
  const vantu_ocr::Outcome outcome = vantu_ocr::run(args, recogniser);
  std::fwrite(outcome.out.data(), 1, outcome.out.size(), stdout);
  std::fwrite(outcome.err.data(), 1, outcome.err.size(), stderr);
  return outcome.exit_status;
}
