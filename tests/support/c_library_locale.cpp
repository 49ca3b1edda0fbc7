/*
 * Puts a numeric locale with a decimal comma in force for an object's lifetime and undoes it
 * afterwards. Construction saves the current LC_NUMERIC name, then offers candidates to install(),
 * which keeps one only if printf really writes a comma. Failure to find one is not thrown but left
 * as text for the test to read. The locale, and LOCPATH outside Windows, belong to the whole
 * process.
 */
#include "c_library_locale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <stdio.h>   // popen
#include <stdlib.h>  // mkdtemp, setenv
#endif

namespace markora_test {

std::string printfText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

CLibraryDecimalComma::CLibraryDecimalComma() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
#ifdef _WIN32
  for (const char* name : {"German_Germany.1252", "de-DE", "French_France.1252"}) {
    if (install(name)) {
      return;
    }
  }
  unavailable_ = "the C runtime has none of German_Germany.1252, de-DE, French_France.1252";
#else
  std::string folder = testing::TempDir() + "markora-decimal-comma-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    unavailable_ = "no folder for a locale: " + std::string(std::strerror(errno));
    return;
  }
  // Assigned only after mkdtemp has succeeded, because the destructor deletes the tree that
  // folder_ names.
  folder_ = folder;
  const std::string command = "localedef -i de_DE -f ISO-8859-1 '" + folder_ + "/de_DE' 2>&1";
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[256];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
      output.append(chunk, got);
    }
    ::pclose(pipe);
  }
  if (const char* locpath = std::getenv("LOCPATH")) {
    previous_locpath_ = locpath;
  }
  ::setenv("LOCPATH", folder_.c_str(), 1);
  if (!install("de_DE")) {
    unavailable_ = "no decimal-comma locale could be made (" + command + "): " + output;
  }
#endif
}

CLibraryDecimalComma::~CLibraryDecimalComma() {
  std::setlocale(LC_NUMERIC, previous_.c_str());
#ifndef _WIN32
  if (previous_locpath_) {
    ::setenv("LOCPATH", previous_locpath_->c_str(), 1);
  } else {
    ::unsetenv("LOCPATH");
  }
#endif
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool CLibraryDecimalComma::install(const char* name) {
  if (std::setlocale(LC_NUMERIC, name) == nullptr) {
    return false;
  }
  // setlocale can accept a name whose decimal point is still a dot, so the result is tried on 0.5.
  if (printfText(0.5) == "0,5") {
    return true;
  }
  std::setlocale(LC_NUMERIC, previous_.c_str());
  return false;
}

}  // namespace markora_test
