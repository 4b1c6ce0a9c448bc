/*
 * A call builds the arguments, runs the tool to its end, judges how it ended and only then parses
 * its standard output. Parsing walks the JSON from the top and carries a path such as lines[0].box
 * along, so that a wrong value is named by its place. Each stage turns its failure into an Error
 * with its own prefix, which tells a tool that never ran from one that failed and one that printed
 * something unusable. One bad line refuses the whole output; no partial list is returned.
 */
#include "core/ocr/recognise.h"

#include "core/base/errors.h"
#include "core/base/process.h"
#include "core/base/text.h"

namespace vantu::ocr {
namespace {

const char* type_name(const json::Json& value) {
  // Integers, unsigned integers and floating-point values are separate types in the library; the
  // default branch gives them one name.
  switch (value.type()) {
    case json::Json::value_t::null:
      return "null";
    case json::Json::value_t::boolean:
      return "a boolean";
    case json::Json::value_t::string:
      return "a string";
    case json::Json::value_t::array:
      return "an array";
    case json::Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// Returns the error instead of throwing it, so the throw stays visible at each call.
Error wrong_type(const std::string& path, const json::Json& value, const char* expected) {
  return Error(path + " is " + type_name(value) + ", expected " + expected);
}

// The member key of the object at path ("" for the top level), which must pass check.
template <typename Check>
const json::Json& member(const json::Json& object, const std::string& path, const char* key,
                         Check check, const char* expected) {
  // Callers make sure first that the value is an object. The result refers into that object and is
  // valid only as long as it lives.
  const auto found = object.find(key);
  if (found == object.end()) {
    throw Error("missing key \"" + std::string(key) + "\" in " +
                (path.empty() ? "the output" : path));
  }
  if (!check(*found))
    throw wrong_type(path.empty() ? std::string(key) : path + "." + key, *found, expected);
  return *found;
}

bool is_object(const json::Json& v) { return v.is_object(); }
bool is_array(const json::Json& v) { return v.is_array(); }
bool is_string(const json::Json& v) { return v.is_string(); }
bool is_number(const json::Json& v) { return v.is_number(); }

OcrLineOut read_line(const json::Json& element, const std::string& path) {
  if (!element.is_object()) throw wrong_type(path, element, "an object");
  const json::Json& text = member(element, path, "text", is_string, "a string");
  const json::Json& box = member(element, path, "box", is_object, "an object");
  // member appends the key to this, so a bad x in the first line is reported as lines[0].box.x.
  const std::string box_path = path + ".box";
  OcrLineOut line;
  line.text = QString::fromStdString(text.get<std::string>());
  line.box.x = member(box, box_path, "x", is_number, "a number").get<double>();
  line.box.y = member(box, box_path, "y", is_number, "a number").get<double>();
  line.box.w = member(box, box_path, "w", is_number, "a number").get<double>();
  line.box.h = member(box, box_path, "h", is_number, "a number").get<double>();
  // An absent key and an explicit null both leave the confidence empty; another type is an error,
  // not a missing value.
  if (const auto confidence = element.find("confidence"); confidence != element.end()) {
    if (confidence->is_number()) {
      line.confidence = confidence->get<double>();
    } else if (!confidence->is_null()) {
      throw wrong_type(path + ".confidence", *confidence, "a number or null");
    }
  }
  return line;
}

// Tesseract spreads its work over OpenMP threads, which makes recognising a screen area slower,
// not faster: on two cores one thread takes about a third of the time of the default. A limit the
// user set is kept.
QProcessEnvironment tool_environment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!environment.contains("OMP_THREAD_LIMIT")) environment.insert("OMP_THREAD_LIMIT", "1");
  return environment;
}

}  // namespace

std::vector<OcrLineOut> parse_tool_output(std::string_view output) {
  const json::Json value = json::parse_unique_keys(output);
  if (!value.is_object()) throw wrong_type("the output", value, "an object");
  // The empty path makes the messages read "lines is …" and "in the output", with no leading dot.
  const json::Json& lines = member(value, "", "lines", is_array, "an array");
  std::vector<OcrLineOut> result;
  result.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    result.push_back(read_line(lines[i], "lines[" + std::to_string(i) + "]"));
  }
  return result;
}

std::vector<OcrLineOut> recognise(const QString& tool_path, const QString& image_path,
                                  const QStringList& languages) {
  QStringList args;
  // Several codes travel as one argument, deu and eng as "deu+eng". Without any the option is left
  // out altogether, so the tool applies its default.
  if (!languages.isEmpty()) args << "--languages" << languages.join(u'+');
  args << image_path;
  ProcessResult result;
  try {
    // A year stands in for no time limit: a large page may take as long as it needs.
    result = run_process(tool_path, args, std::chrono::hours(24 * 365), {}, tool_environment());
  } catch (const ProcessStartError& e) {
    throw Error("OCR helper failed to start: " + e.message());
  }
  // How the process ended counts before what it printed: complete JSON followed by exit code 1 is
  // still a failure. The tool's error text is decoded leniently, so a stray byte can't hide the
  // message.
  if (result.end != ProcessResult::End::Exited || result.exit_code != 0) {
    throw Error("Text recognition failed: " +
                text::trimmed(text::from_utf8_lossy(result.err)).toStdString());
  }
  try {
    // The view covers the output by its size without copying it; result outlives the parse, and
    // the lines hold their own text.
    return parse_tool_output(std::string_view(result.out.constData(), result.out.size()));
  } catch (const Error& e) {
    throw Error("OCR helper returned unreadable output: " + e.message());
  }
}

}  // namespace vantu::ocr
