// The one error type of the system. Commands and the command line turn it into a message string
// (and exit status 1); named errors of the logic derive from it so screens can tell them apart.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vantu {

class Error : public std::exception {
 public:
  explicit Error(std::string message, std::string code = {}, std::exception_ptr cause = nullptr);

  // The error's kind as the screens see it ("Error", "StructureError", ...).
  virtual std::string_view name() const noexcept { return "Error"; }
  // A short machine code where a screen must choose a text; empty otherwise.
  const std::string& code() const noexcept { return m_code; }
  // The user-facing message, exactly as it is shown.
  const std::string& message() const noexcept { return m_message; }
  // The error that led to this one, if any.
  std::exception_ptr cause() const noexcept { return m_cause; }

  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::string m_message;
  std::string m_code;
  std::exception_ptr m_cause;
};

// The one error of a run abandoned through its stop token, whatever was running: a model run, a
// cleaning, a document reading, the model download. Screens tell a stop from a failure by its code
// and show it quietly; vantu-cli ends with kStoppedExitStatus.
inline constexpr char kStoppedCode[] = "stopped";
inline constexpr char kStoppedMessage[] = "Stopped. Nothing was copied.";

class StoppedError : public Error {
 public:
  explicit StoppedError(std::string message = kStoppedMessage)
      : Error(std::move(message), kStoppedCode) {}
  std::string_view name() const noexcept override { return "StoppedError"; }
};

// The exit status of a command line stopped by its user: the shell's for Ctrl+C.
inline constexpr int kStoppedExitStatus = 130;

// The message of any exception: an Error's message, what() of anything else.
std::string message_of(const std::exception_ptr& error);

// message_of the error at the root of the chain of causes: what went wrong in the first place.
std::string root_message_of(const std::exception_ptr& error);

}  // namespace vantu
