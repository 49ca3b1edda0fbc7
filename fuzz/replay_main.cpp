// Replays inputs through the fuzz target linked with it, without libFuzzer: every file named
// on the command line, and every file under a directory named there, once each, in name order.
// So the checked-in corpus runs as a plain test under any compiler and on any platform.
//
//   <target>_replay <file or directory>...
//
// A broken property aborts the process; the last input named on standard error broke it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool collect(const fs::path& argument, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_directory(argument, error)) {
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file(error)) {
        found.push_back(it->path());
      }
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
  } else if (fs::is_regular_file(argument, error)) {
    inputs.push_back(argument);
  } else if (!error) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (error) {
    std::fprintf(stderr, "replay: %s: %s\n", argument.string().c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool readAll(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.is_open() && !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // A crash fails the run instead of waiting on a dialog nobody will close.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file or directory>...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], inputs)) {
      return 2;
    }
  }
  // An empty corpus, as from a mistyped directory, would pass without proving anything.
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no input files found\n");
    return 2;
  }

  std::vector<std::uint8_t> bytes;
  for (const fs::path& input : inputs) {
    std::fprintf(stderr, "Running: %s\n", input.string().c_str());
    std::fflush(stderr);
    if (!readAll(input, bytes)) {
      std::fprintf(stderr, "replay: %s: cannot be read\n", input.string().c_str());
      return 2;
    }
    // A copy of exactly the input's size, as libFuzzer passes it, so that a read past its end
    // is out of bounds for the sanitizers too.
    const std::vector<std::uint8_t> input_bytes(bytes);
    if (LLVMFuzzerTestOneInput(input_bytes.data(), input_bytes.size()) != 0) {
      std::fprintf(stderr, "replay: %s: the target refused the input\n", input.string().c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "replay: %s inputs passed\n", std::to_string(inputs.size()).c_str());
  return 0;
}
