#include "app/capture/capture.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "app/capture/png_encode.h"
#include "app/capture/selection.h"
#include "app/system/free_memory.h"
#include "app/windows/windows.h"
#include "core/base/errors.h"
#include "core/base/scratch_file.h"
#include "core/llm/model_runner.h"
#include "core/ocr/line_filter.h"

namespace vantu::app {

QString overlay_url(const QString& mode, Refusal refusal) {
  QString address = "index.html#/overlay?mode=" + mode;
  if (refusal != Refusal::None) address += QStringLiteral("&denied=1");
  if (refusal == Refusal::Unavailable) address += QStringLiteral("&reason=unavailable");
  return address;
}

QByteArray get_screenshot(const CaptureState& state) {
  const std::optional<Shot> shot = state.peek();
  if (!shot) throw Error("No screenshot is held");
  try {
    return encode_png(shot->image);
  } catch (const Error& e) {
    throw Error("cannot encode the screenshot: " + e.message());
  }
}

WebResponse screenshot_response(const CaptureState& state) {
  try {
    return {"image/png", get_screenshot(state)};
  } catch (const Error& e) {
    return {"text/plain; charset=utf-8", QByteArray::fromStdString(e.message())};
  }
}

ocr::SelectionResult capture_selection(CaptureState& state, const SelectionRequest& request,
                                       ocr::Recogniser& recogniser) {
  std::optional<Shot> shot = state.take();
  if (!shot) throw Error("No screenshot is held");
  const QImage& full = shot->image;
  const CropRect crop = crop_rect(request.x, request.y, request.w, request.h, request.view_width,
                                  static_cast<std::uint32_t>(full.width()),
                                  static_cast<std::uint32_t>(full.height()));
  if (crop.width < kMinimumCropSide || crop.height < kMinimumCropSide) {
    throw Error("The selection is too small");
  }
  const QImage cropped = full.copy(static_cast<int>(crop.x), static_cast<int>(crop.y),
                                   static_cast<int>(crop.width), static_cast<int>(crop.height));
  // The full screenshot goes before the slow steps: file writing and recognition.
  shot.reset();

  // The crop file goes when the selection ends, whatever the outcome.
  const QString dir = scratch_dir("captures");
  std::optional<ScratchFile> crop_file;
  try {
    crop_file.emplace(dir, "region-", ".png", encode_png(cropped));
  } catch (const Error& e) {
    throw Error("cannot write the capture: " + e.message());
  }
  return ocr::SelectionResult{
      ocr::lines_of_selection(recogniser.recognise(crop_file->path()), crop.width, crop.height),
      crop.width, crop.height};
}

Capture::Capture(CaptureState& state, Windows& windows, DisplayReader& reader,
                 DisplayChooser& chooser)
    : m_state(state), m_windows(windows), m_reader(reader), m_chooser(chooser) {
  m_settle.setSingleShot(true);
  m_settle.setInterval(kOverlaySettle);
  QObject::connect(&m_settle, &QTimer::timeout, [this] { finish_settled_start(); });
}

void Capture::begin_capture(const QString& mode) {
  QScreen* screen = m_chooser.capture_display();
  // The old overlay and the application's own windows on that display go first, so that the new
  // screenshot holds only what the user sees of other programs. An overlay that leaves brings back
  // the windows that stepped out of its own screenshot: they step out again.
  const bool overlay_left = m_windows.hide_overlay();
  const bool windows_left = m_windows.step_out(screen);
  if (overlay_left || windows_left || m_settle.isActive()) {
    m_windows.close_window(kOverlayLabel);
    m_settling_mode = mode;
    m_settling_screen = screen;
    if (!m_settle.isActive()) m_settle.start();
    return;
  }
  photograph_and_cover(mode, screen);
}

void Capture::finish_settled_start() {
  try {
    // The display may have gone meanwhile; the one under the pointer now takes its place.
    photograph_and_cover(m_settling_mode, m_settling_screen ? m_settling_screen.data()
                                                            : m_chooser.capture_display());
  } catch (...) {
    m_windows.step_back_in();
    m_windows.report_capture_error(QString::fromStdString(message_of(std::current_exception())));
  }
}

void Capture::photograph_and_cover(const QString& mode, QScreen* screen) {
  m_windows.close_window(kOverlayLabel);
  const std::uint64_t read = ++m_reads;
  auto in_call = std::make_shared<bool>(true);
  m_reader.read(screen, [this, mode, read, in_call,
                         target = QPointer<QScreen>(screen)](const DisplayReading& reading) {
    // A newer start asked for its own screenshot meanwhile.
    if (read != m_reads) return;
    if (*in_call) {
      cover(mode, target, reading);
      return;
    }
    try {
      if (!target) throw Error("the display went away");
      cover(mode, target, reading);
    } catch (...) {
      m_windows.step_back_in();
      m_windows.report_capture_error(QString::fromStdString(message_of(std::current_exception())));
    }
  });
  *in_call = false;
}

void Capture::cover(const QString& mode, QScreen* screen, const DisplayReading& reading) {
  if (!reading.failure.empty()) throw Error("Screen capture failed: " + reading.failure);
  // A refused screenshot leaves the held one as it was; the overlay shows the refusal card.
  if (reading.refusal == Refusal::None) m_state.replace(Shot{reading.image});

  try {
    m_windows.open_overlay(overlay_url(mode, reading.refusal), screen, reading.image);
  } catch (const Error& e) {
    throw Error("cannot open the capture overlay: " + e.message());
  }
  if (reading.refusal != Refusal::None) return;
  // The model loads while the user is still selecting.
  llm::prepare_model();
  // However the overlay goes (its page, the window manager, a new capture), the screenshot it was
  // opened for goes with it, and the memory its page and pixels held is handed back.
  QObject::connect(m_windows.window(kOverlayLabel), &QObject::destroyed,
                   QCoreApplication::instance(),
                   [&state = m_state, key = reading.image.cacheKey()] {
                     state.drop_if(key);
                     QTimer::singleShot(0, [] { release_free_memory(); });
                   });
}

void Capture::close_overlay() {
  m_state.drop();
  m_windows.close_window(kOverlayLabel);
}

}  // namespace vantu::app
