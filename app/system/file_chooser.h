// Choosing a file to open with the desktop's own chooser: the freedesktop FileChooser portal where
// the session has one (the desktop's dialog, outside the application), else QFileDialog, which is
// the GTK dialog where Qt's platform theme offers it and Qt's own dialog otherwise. Every road
// starts in the home folder; Qt's own dialog keeps clear of the screen's edges.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;

namespace vantu::app {

// One filter of the chooser: its name and its file-name patterns ("*.pdf").
struct FileFilter {
  QString name;
  QStringList patterns;
};

// The filter for a page's accepted types: the extensions among them (".pdf" or "pdf") as
// patterns, under `name`; none when no extension is given (MIME types and "*" accept anything).
// Pure.
std::vector<FileFilter> filters_for(const QString& name, const QStringList& accepted_types);

// Where Qt's own dialog of `size` goes: centred on `parent`, moved inside `available` with a
// margin of 24 units, and shrunk to fit inside that margin. Pure.
QRect dialog_geometry(const QRect& parent, const QRect& available, QSize size);

// The local path of the file chosen, or an empty text when the person cancelled. Blocks in a
// nested event loop while the chooser is open. GUI thread.
QString choose_file_to_open(QWidget* parent, const QString& title,
                            const std::vector<FileFilter>& filters);

}  // namespace vantu::app
