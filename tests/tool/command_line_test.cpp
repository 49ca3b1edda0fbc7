// The whole command line in-process: exhausted memory at every allocation of
// every command, the parse and the help included, ends with "out of memory" and
// exit code 4 and never with a cut output that looks whole; and the command
// line's text arrives as UTF-8.

#include "command_line.h"
#include "out_of_memory.h"
#include "platform_io.h"
#include "tool_errors.h"
#include "unicode_text.h"

#include "bytes_source.h"

#include <markora_catalog/wire.h>

#include "support/allocation_counter.h"
#include "support/allocation_sweep.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
using markora_catalog::Bytes;

using markora_tool_test::BytesSource;

struct Run {
  int code = -1;
  std::string out;
  std::string err;
};

// Keeps what is written in room made beforehand, as the process's standard
// streams allocate nothing: the only allocations a sweep fails are the tool's
// own.
class PreparedOutput : public std::streambuf {
 public:
  PreparedOutput() : room_(1 << 20) { setp(room_.data(), room_.data() + room_.size()); }
  std::string str() const { return std::string(pbase(), pptr()); }

 private:
  std::vector<char> room_;
};

// One command run as the process would, standard input holding input.
struct Session {
  explicit Session(Bytes input) : source(std::move(input)) {}
  BytesSource source;
  PreparedOutput out_buffer;
  PreparedOutput err_buffer;
  std::ostream out{&out_buffer};
  std::ostream err{&err_buffer};
  int code = -1;

  void run(const std::vector<std::string>& arguments) {
    const markora_tool::ToolStreams streams{source, out, false, err};
    code = markora_tool::runCommandLine(arguments, streams);
  }
};

template <typename... Values>
Bytes wireOf(const Values&... values) {
  Bytes bytes;
  for (const Bytes& one : {markora_catalog::wireForm(values)...}) {
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// A file of this process alone: ctest runs each case in a process of its own, several at once,
// and another build's run may share the temporary directory.
std::string temporaryPath(const char* name) {
  static const std::string prefix =
      testing::TempDir() + "markora-" + std::to_string(std::random_device{}()) + "-";
  return prefix + name;
}

// A file of the temporary directory that holds bytes, by its path. The case tables are built
// in every test's process, so each process removes what it wrote when it ends.
std::string writtenFile(const char* name, const Bytes& bytes) {
  struct RemovedAtExit {
    std::vector<std::string> paths;
    ~RemovedAtExit() {
      for (const std::string& path : paths) {
        std::remove(path.c_str());
      }
    }
  };
  static RemovedAtExit written;
  const std::string path = temporaryPath(name);
  written.paths.push_back(path);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct CommandCase {
  std::string command;                 // the words a message starts with
  std::vector<std::string> arguments;  // after the program's name
  Bytes input;
  int code;  // when no allocation fails
};

// Also the case's name: a temporary file by its own name, as the folder differs from process to
// process, and the bytes read, which tell cases of the same arguments apart.
void PrintTo(const CommandCase& command, std::ostream* out) {
  const std::string temporary = temporaryPath("");
  *out << "markora";
  for (const std::string& argument : command.arguments) {
    *out << ' '
         << (argument.rfind(temporary, 0) == 0 ? argument.substr(temporary.size()) : argument);
  }
  if (!command.input.empty()) {
    *out << " < " << command.input.size() << " bytes";
  }
}

std::vector<CommandCase> everyCommand() {
  const mk::TextParams hello("Hello", mk::Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                             mk::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
  const mk::PageNumberSettings settings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ", "",
                                        "Arial", std::nullopt);
  Bytes cut = wireOf(hello, hello);
  cut.resize(cut.size() - 10);
  return {
      {"markora", {}, {}, markora_tool::kExitUsage},
      {"markora", {"--help"}, {}, 0},
      {"markora", {"--version"}, {}, 0},
      {"markora encode", {"encode", "--help"}, {}, 0},
      {"markora encode TextParams", {"encode", "TextParams", "--help"}, {}, 0},
      {"markora encode PageNumberLocation", {"encode", "PageNumberLocation", "--help"}, {}, 0},
      {"markora decode", {"decode", "--help"}, {}, 0},
      {"markora names", {"names", "--help"}, {}, 0},
      {"markora encode TextParams", {"help", "encode", "TextParams"}, {}, 0},
      {"markora", {"help", "--roff"}, {}, 0},
      {"markora names",
       {"names", "--complete", "encode", "TextParams", "--vertical-alignment", "V"},
       {},
       0},
      {"markora decode", {"decode", "Box", "--count", "1", "--count", "2"}, {}, 2},
      {"markora encode TextParams", {"encode", "TextParams", "--fontsize", "1"}, {}, 2},
      {"markora encode", {"encode", "TextParam"}, {}, 2},
      {"markora encode Box", {"encode", "Box", "--min-x", "1", "--max-y=-2.5"}, {}, 0},
      {"markora encode TextParams",
       {"encode", "TextParams", "--text", "Hello", "--text-box", "0,0,100,20",
        "--vertical-alignment", "VERTICALALIGNMENT_MIDDLE", "--horizontal-alignment", "1",
        "--font=Arial", "--font-size", "12"},
       {},
       0},
      {"markora encode PageNumberSettings",
       {"encode", "PageNumberSettings", "--starting-number", "3", "--location",
        "PAGENUMBERLOCATION_TOP_RIGHT", "--prefix=", "--suffix", " of 9", "--font-size", "12"},
       {},
       0},
      {"markora encode PageNumberLocation", {"encode", "--", "PageNumberLocation", "-7"}, {}, 0},
      {"markora encode BitmapColorType",
       {"encode", "BitmapColorType", "BITMAPCOLORTYPE_CMYK", "--output",
        temporaryPath("markora-sweep.bin")},
       {},
       0},
      {"markora decode", {"decode", "TextParams"}, wireOf(hello, hello), 0},
      {"markora decode",
       {"decode", "PageNumberSettings", "--hex", "--count", "1"},
       wireOf(settings, settings),
       0},
      {"markora decode",
       {"decode", "PageNumberSettings", "-", "--annotate"},
       wireOf(settings),
       0},
      {"markora decode",
       {"decode", "TextParams", "--annotate"},
       cut,
       markora_tool::kExitDamagedInput},
      {"markora decode",
       {"decode", "VerticalAlignment"},
       {0x02, 0x00},
       markora_tool::kExitDamagedInput},
      {"markora decode", {"decode", "TextParams", "--json"}, wireOf(hello, hello), 0},
      {"markora decode",
       {"decode", "TextParams", "--json"},
       cut,
       markora_tool::kExitDamagedInput},
      {"markora decode",
       {"decode", "PageNumberSettings", "--keep-going", "--skip", "1"},
       Bytes{0xFF} + wireOf(settings, settings),
       0},
      {"markora decode",
       {"decode", "PageNumberSettings", "--keep-going"},
       wireOf(settings) + Bytes{0xFF, 0xFF, 0xFF} + wireOf(settings, settings, settings),
       markora_tool::kExitDamagedInput},
      {"markora decode",
       {"decode", "PageNumberSettings", "--annotate", "--json", "--keep-going"},
       wireOf(settings) + Bytes{0xFF, 0xFF, 0xFF} + wireOf(settings, settings, settings),
       markora_tool::kExitDamagedInput},
      {"markora decode",
       {"decode", "TextParams", "--annotate", "--json"},
       cut,
       markora_tool::kExitDamagedInput},
      {"markora view", {"view", "--help"}, {}, 0},
      {"markora view",
       {"view", "PageNumberSettings", "--output", "-"},
       wireOf(settings) + Bytes{0xFF, 0xFF, 0xFF} + wireOf(settings, settings, settings),
       markora_tool::kExitDamagedInput},
      {"markora view",
       {"view", "TextParams", "-", "--output", temporaryPath("markora-sweep.html")},
       wireOf(hello),
       0},
      {"markora encode PageNumberSettings",
       {"encode", "PageNumberSettings", "--json"},
       textBytes("{\"fields\":{\"prefix\":\"Page \",\"font\":{\"hex\":\"FF\"}},"
                 "\"noncanonical\":[{\"field\":\"font\",\"byte\":2}]}\n{}\n"),
       0},
      {"markora encode Box",
       {"encode", "Box", "--json"},
       textBytes("{}\n{\"fields\":{\"min_x\":\"one\"}}\n"),
       markora_tool::kExitUsage},
      {"markora diff",
       {"diff", "TextParams", "-", writtenFile("markora-sweep-capture.bin", wireOf(hello))},
       wireOf(hello, hello),
       markora_tool::kExitDamagedInput},
      {"markora diff", {"diff", "TextParams", "-", "-"}, {}, markora_tool::kExitUsage},
      {"markora names", {"names"}, {}, 0},
      {"markora names", {"names", "PageNumberLocation"}, {}, 0},
      {"markora", {"frob"}, {}, markora_tool::kExitUsage},
      {"markora encode", {"encode", "Bx"}, {}, markora_tool::kExitUsage},
      {"markora encode Box", {"encode", "Box", "--nope"}, {}, markora_tool::kExitUsage},
      {"markora encode Box", {"encode", "Box", "--", "5"}, {}, markora_tool::kExitUsage},
      {"markora encode TextParams",
       {"encode", "TextParams", "--font-size", "12pt"},
       {},
       markora_tool::kExitUsage},
      {"markora encode PageNumberSettings",
       {"encode", "PageNumberSettings", "--location", "NOPE"},
       {},
       markora_tool::kExitUsage},
      {"markora decode", {"decode", "Box", "--hex", "--annotate"}, {}, markora_tool::kExitUsage},
      {"markora decode",
       {"decode", "Box", temporaryPath("markora-no-such-file")},
       {},
       markora_tool::kExitIo},
  };
}

// Each command run whole first, then with allocations failing; what a failed run told and
// printed is held to the command's words and to the whole run's output.
class EveryCommand : public testing::TestWithParam<CommandCase> {
 protected:
  void SetUp() override {
    MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
    arguments_.insert(arguments_.end(), GetParam().arguments.begin(),
                      GetParam().arguments.end());
    whole_.run(arguments_);
    ASSERT_EQ(whole_.code, GetParam().code) << whole_.err_buffer.str();
  }
  void TearDown() override {
    std::remove(temporaryPath("markora-sweep.bin").c_str());
    std::remove(temporaryPath("markora-sweep.html").c_str());
  }

  // Out of memory, told on one line by the words of the command the tool had got to, after
  // what the whole run prints first.
  void expectOutOfMemoryTold(const Session& session) const {
    const std::string all_err = session.err_buffer.str();
    EXPECT_EQ(session.code, markora_tool::kExitInternal) << all_err;
    // Lines the whole run told before (damage past which decoding went on) may come first.
    const std::size_t last_line =
        all_err.size() < 2 ? 0 : all_err.rfind('\n', all_err.size() - 2) + 1;
    EXPECT_EQ(all_err.substr(0, last_line), whole_.err_buffer.str().substr(0, last_line));
    const std::string err = all_err.substr(last_line);
    const std::string told = ": out of memory\n";
    const std::string& words = GetParam().command;
    EXPECT_TRUE(err.size() > told.size() &&
                err.compare(err.size() - told.size(), told.size(), told) == 0 &&
                err.find('\n') == err.size() - 1 &&
                words.compare(0, err.size() - told.size(), err, 0, err.size() - told.size()) ==
                    0)
        << err;
    const std::string out = session.out_buffer.str();
    EXPECT_EQ(out, whole_.out_buffer.str().substr(0, out.size()));
  }

  std::vector<std::string> arguments_ = {"markora"};
  Session whole_{GetParam().input};
};

TEST_P(EveryCommand, EndsWithOutOfMemoryAtEveryAllocationThatFails) {
  std::string name;
  for (const std::string& word : arguments_) {
    name += (name.empty() ? "" : " ") + word;
  }
  const long points = markora_test::sweepAllocationFailuresOn(
      name, markora_test::Absorption::kIntoReport,
      [&] { return std::make_unique<Session>(GetParam().input); },
      [&](std::unique_ptr<Session>& session) { session->run(arguments_); },
      [&](const std::unique_ptr<Session>& session, markora_test::FailureOutcome) {
        expectOutOfMemoryTold(*session);
      });
  static_cast<void>(points);
}

// Memory exhausted for good from each allocation on: telling of it must need none.
TEST_P(EveryCommand, TellsOfMemoryExhaustedForGoodWithoutAllocating) {
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "allocations fail from the " << nth << "th on");
    Session session(GetParam().input);
    bool happened = false;
    {
      const markora_test::ExhaustedMemory exhausted(nth);
      session.run(arguments_);
      happened = exhausted.happened();
    }
    if (!happened) {
      break;
    }
    expectOutOfMemoryTold(session);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EveryCommand, testing::ValuesIn(everyCommand()),
                         markora_test::PrintedName());

#ifndef _WIN32
// Standard output and error into the file at path while it lives, whatever ends its scope.
class StandardStreamsToFile {
 public:
  explicit StandardStreamsToFile(const std::string& path) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_out_ = ::dup(1);
    saved_err_ = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    ::dup2(file, 2);
    ::close(file);
  }
  ~StandardStreamsToFile() {
    ::dup2(saved_out_, 1);
    ::dup2(saved_err_, 2);
    ::close(saved_out_);
    ::close(saved_err_);
  }
  StandardStreamsToFile(const StandardStreamsToFile&) = delete;
  StandardStreamsToFile& operator=(const StandardStreamsToFile&) = delete;

 private:
  int saved_out_;
  int saved_err_;
};

// The process from its start: the arguments and the standard streams are made before any
// command runs. Standard output and error go to a file while it runs.
TEST(CommandLine, TheProcessEndsWithOutOfMemoryAtEveryAllocationFromItsStart) {
  MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE();
  const std::string path = temporaryPath("markora-process.out");
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"markora", "names", "VerticalAlignment"},
        std::vector<const char*>{"markora", "--help"}}) {
    for (long nth = 1;; ++nth) {
      int code = -1;
      bool happened = false;
      {
        const StandardStreamsToFile redirected(path);
        const markora_test::ExhaustedMemory exhausted(nth);
        code = markora_tool::runProcess(static_cast<int>(arguments.size()), arguments.data());
        happened = exhausted.happened();
      }
      if (!happened) {
        EXPECT_EQ(code, 0);
        break;
      }
      EXPECT_EQ(code, markora_tool::kExitInternal)
          << arguments[1] << ", from allocation " << nth;
      std::ifstream written(path, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(written)),
                             std::istreambuf_iterator<char>());
      const std::string told = ": out of memory\n";
      EXPECT_TRUE(text.size() >= told.size() &&
                  text.compare(text.size() - told.size(), told.size(), told) == 0)
          << text;
    }
  }
  std::remove(path.c_str());
}
#endif

// Where nothing but ending is left: a std::bad_alloc that reaches a noexcept function.
#ifndef _WIN32
TEST(CommandLineDeathTest, EndsABadAllocInANoexceptFunctionWithOutOfMemory) {
  const std::function<void()> failing_allocation = [] { throw std::bad_alloc(); };
  const auto allocating = [&]() noexcept { failing_allocation(); };
  EXPECT_EXIT(
      {
        markora_tool::endOnOutOfMemoryInTerminate();
        allocating();
      },
      testing::ExitedWithCode(markora_tool::kExitInternal), "^markora: out of memory\n$");
}
#endif

// ---- UTF-16 and UTF-8 ----

TEST(CommandLine, TakesUtf16WholeAndRefusesASurrogateWithoutItsPair) {
  char16_t unpaired = 0;
  EXPECT_EQ(markora_tool::utf8FromUtf16(u"x\u03a9\u4e2d\U0001f600", &unpaired),
            "x\xce\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
  const struct {
    std::u16string text;
    char16_t unpaired;
  } refused[] = {
      {u"a\xd800", 0xd800},
      {u"\xdc00z", 0xdc00},
      {u"\xd83d\xd83d\xde00", 0xd83d},
      {u"\xde00\xd83d", 0xde00},
  };
  for (const auto& text : refused) {
    unpaired = 0;
    EXPECT_EQ(markora_tool::utf8FromUtf16(text.text, &unpaired), std::nullopt);
    EXPECT_EQ(unpaired, text.unpaired);
  }
  EXPECT_EQ(markora_tool::utf16FromUtf8("x\xce\xa9\xf0\x9f\x98\x80\xff"),
            u"x\u03a9\U0001f600\ufffd");
}

#ifdef _WIN32
TEST(CommandLine, TakesWindowsArgumentsAsUtf8) {
  const wchar_t* const typed[] = {L"markora.exe", L"--text", L"\u03a9\u4e2dx"};
  EXPECT_EQ(markora_tool::commandLineArguments(3, typed),
            (std::vector<std::string>{"markora.exe", "--text", "\xce\xa9\xe4\xb8\xadx"}));

  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xd800), L'\0'};
  const wchar_t* const with_lone[] = {L"markora.exe", L"--text", lone};
  try {
    markora_tool::commandLineArguments(3, with_lone);
    ADD_FAILURE() << "took an argument with a lone surrogate";
  } catch (const markora_tool::UsageError& error) {
    EXPECT_STREQ(error.what(), "argument 2 holds a surrogate without its pair "
                               "(U+D800), which is no text: "
                               "nothing can carry it in UTF-8");
  }
  EXPECT_EQ(markora_tool::runProcess(3, with_lone), markora_tool::kExitUsage);
}
#endif

}  // namespace

namespace {

// Takes nothing: every write fails, and the stream says so by its state alone.
class RefusingOutput : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CommandLine, ExitsWithAnIoErrorWhenTheOutputFailsWithoutThrowing) {
  const mk::TextParams hello("Hello", mk::Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                             mk::HORIZONTALALIGNMENT_CENTER, "Arial", 12);
  const std::vector<std::vector<std::string>> commands = {
      {"markora", "decode", "TextParams"},
      {"markora", "decode", "TextParams", "--json"},
      {"markora", "decode", "TextParams", "--keep-going"},
      {"markora", "encode", "Box", "--min-x", "1", "--force"},
      {"markora", "names"},
  };
  for (const auto& arguments : commands) {
    SCOPED_TRACE(arguments.back());
    BytesSource input(wireOf(hello, hello));
    RefusingOutput refusing;
    std::ostream out(&refusing);
    PreparedOutput err_buffer;
    std::ostream err(&err_buffer);
    const markora_tool::ToolStreams streams{input, out, false, err};
    EXPECT_EQ(markora_tool::runCommandLine(arguments, streams), markora_tool::kExitIo)
        << err_buffer.str();
  }
}

}  // namespace
