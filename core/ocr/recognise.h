// The recognition bridge: runs the recognition tool vantu-ocr on one image file and gives its
// lines exactly as the tool reported them (order, boxes and confidences untouched).
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

#include "core/ocr/ocr_line.h"

namespace vantu::ocr {

// Recognises the image with the tool at tool_path, reading the given language codes (the tool's
// own default, English, when there are none). The caller owns the file; it is neither created nor
// deleted here. The tool runs with OMP_THREAD_LIMIT=1 unless the environment sets another limit.
// Throws Error with one of the messages "OCR helper failed to start: …", "Text recognition
// failed: …" or "OCR helper returned unreadable output: …". Blocks until the tool ends; safe to
// call from several threads.
std::vector<OcrLineOut> recognise(const QString& tool_path, const QString& image_path,
                                  const QStringList& languages = {});

// Reads the tool's standard output: an object whose "lines" holds objects with "text" (string),
// "box" (object of numbers "x", "y", "w", "h") and an optional "confidence" (number or null).
// Unknown keys are ignored; a duplicate key is refused. Throws Error naming the problem.
std::vector<OcrLineOut> parse_tool_output(std::string_view output);

}  // namespace vantu::ocr
