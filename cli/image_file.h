// An image file named on the command line: its size, read from its header by the same image
// library the recognition tool decodes with, and its recognition. The recognition tool only says
// that it cannot read an image; a user also needs to know which file and why, so a failure names
// the file and what is wrong with it before the tool's own message.
#pragma once

#include <QSize>
#include <QString>
#include <vector>

#include "core/ocr/ocr_line.h"
#include "core/ocr/recogniser.h"

namespace vantu::cli {

// What makes the file unreadable as an image ("No such file or directory", "Is a directory", "the
// file is empty", "not an image: …"), or an empty text when nothing is wrong with it that can be
// seen from outside.
QString image_file_problem(const QString& path);

// The image's width and height in pixels. Throws Error "cannot read PATH: unknown image format"
// when its header cannot be read.
QSize image_size(const QString& path);

// The lines the recogniser finds in the file. Throws Error "cannot read PATH (PROBLEM). " followed
// by the recogniser's message when recognition fails and the file has a problem, the recogniser's
// message alone otherwise.
std::vector<ocr::OcrLineOut> recognise_file(const QString& path, ocr::Recogniser& recogniser);

}  // namespace vantu::cli
