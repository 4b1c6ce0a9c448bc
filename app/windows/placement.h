// Where windows go, as pure arithmetic over display frames in logical units, and the query-value
// encoding of messages handed to the main window.
#pragma once

#include <QPointF>
#include <QString>
#include <optional>

#include "app/bridge/args.h"
#include "app/capture/display_rule.h"

namespace vantu::app {

inline constexpr double kPanelWidth = 420;
inline constexpr double kPanelHeight = 540;
inline constexpr double kCollectWidth = 360;
inline constexpr double kDocumentsWidth = 440;

// The frame of the display a selection was made on: its origin and size in logical units.
struct DisplayFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The result panel's top-left corner for a selection made in an overlay covering `frame`, never
// over the selection while the frame has room around it: right of the selection when it fits, else
// left of it (its top at the selection's top, kept 16 units inside the frame); else below it, else
// above it (its left edge at the selection's, kept inside the frame); else against the right edge
// with its top as beside. Every side keeps 16 units from the selection and the frame's edges.
// Without a frame the panel is placed as on a 1440-wide display at the origin whose panel top may
// be at most 344.
QPointF panel_position(const Rect& selection, const std::optional<DisplayFrame>& frame);

// The top-left corner of a floating window `window_width` wide at the top right of the primary
// display, given in device pixels with its scale factor (24 units from its right edge, 48 below
// its top), or (100, 80) without one.
QPointF floating_position(const std::optional<DisplayBounds>& display, double window_width);

// The text as a query value: each UTF-8 byte that is an ASCII letter or digit, "-", ".", "_" or
// "~" is kept; every other byte becomes "%" and two upper-case hexadecimal digits.
QString percent_encode(const QString& text);

}  // namespace vantu::app
