// PowerPoint presentations: slides in the order the presentation lists them, each with its
// title, text, bullet lists and tables as blocks, and its speaker notes as a caption. No model
// request is made.
#pragma once

#include <QByteArray>
#include <QString>
#include <stop_token>

#include "core/documents/document.h"

namespace vantu::documents {

// One page per slide, "Slide {n}", each with one blocks segment (possibly empty); a slide listed
// more than once is read where it first comes. Throws DocumentError: "damaged" (archive, XML,
// "This PowerPoint file has no presentation part."), "too_large" (unpacking and reading
// limits), "no_text" ("This presentation has no slides."); StoppedError when the stop token
// asks, looked at throughout.
DocumentPages readPptx(const QByteArray& bytes, std::stop_token stop = {});

// A relationship target resolved against a base folder of the archive ("ppt", "../media/a.png"
// gives "media/a.png"); a target starting with "/" is taken from the archive root.
QString resolvePartPath(const QString& base, const QString& target);

}  // namespace vantu::documents
