// What the tool writes to a Windows console: its UTF-8 as UTF-16 through WriteConsoleW, every
// character whole within one call, wherever the ends of its buffers fall. No console can be
// made where the tests run, so the test stands in for one: this program's imports of
// GetConsoleMode and WriteConsoleW are pointed at functions of its own, which take a handle of
// the NUL device for a console and keep what is written to it.

#include "platform_io.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using markora_tool::DescriptorOutput;

// Points this program's import of a function at a replacement while it lives.
class ImportReplacement {
 public:
  ImportReplacement(const char* function, std::uintptr_t replacement) {
    auto* const base = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
      auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
      auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
      for (; name->u1.AddressOfData != 0; ++name, ++slot) {
        if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) {
          continue;
        }
        const auto* by_name =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0) {
          slot_ = &slot->u1.Function;
          original_ = *slot_;
          store(replacement);
          return;
        }
      }
    }
    ADD_FAILURE() << "this program imports no " << function;
  }
  ImportReplacement(const ImportReplacement&) = delete;
  ImportReplacement& operator=(const ImportReplacement&) = delete;
  ~ImportReplacement() {
    if (slot_ != nullptr) {
      store(original_);
    }
  }

  std::uintptr_t original() const { return original_; }

 private:
  void store(std::uintptr_t address) {
    DWORD protection = 0;
    ::VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    *slot_ = static_cast<std::remove_reference_t<decltype(*slot_)>>(address);
    ::VirtualProtect(slot_, sizeof *slot_, protection, &protection);
  }

  decltype(IMAGE_THUNK_DATA::u1.Function)* slot_ = nullptr;
  std::uintptr_t original_ = 0;
};

using GetConsoleModeFunction = BOOL(WINAPI*)(HANDLE, LPDWORD);
using WriteConsoleWFunction = BOOL(WINAPI*)(HANDLE, const VOID*, DWORD, LPDWORD, LPVOID);

// The console the test stands in for: its handle, and the units of each write, one string a
// call.
struct StandInConsole {
  HANDLE handle = nullptr;
  std::vector<std::u16string> writes;
  GetConsoleModeFunction getConsoleMode = nullptr;
  WriteConsoleWFunction writeConsole = nullptr;
};

StandInConsole* stand_in = nullptr;

BOOL WINAPI standInGetConsoleMode(HANDLE handle, LPDWORD mode) {
  if (handle == stand_in->handle) {
    *mode = ENABLE_PROCESSED_OUTPUT;
    return TRUE;
  }
  return stand_in->getConsoleMode(handle, mode);
}

BOOL WINAPI standInWriteConsole(HANDLE handle, const VOID* units, DWORD count, LPDWORD written,
                                LPVOID reserved) {
  if (handle != stand_in->handle) {
    return stand_in->writeConsole(handle, units, count, written, reserved);
  }
  const auto* first = static_cast<const wchar_t*>(units);
  stand_in->writes.emplace_back(first, first + count);
  *written = count;
  return TRUE;
}

// A descriptor of the NUL device that the tool takes for a console while this lives.
class ConsoleStandIn {
 public:
  ConsoleStandIn()
      : descriptor_(::_open("NUL", _O_WRONLY | _O_BINARY)),
        get_mode_("GetConsoleMode", reinterpret_cast<std::uintptr_t>(&standInGetConsoleMode)),
        write_("WriteConsoleW", reinterpret_cast<std::uintptr_t>(&standInWriteConsole)) {
    EXPECT_GE(descriptor_, 0) << "the NUL device cannot be opened";
    console_.handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
    console_.getConsoleMode = reinterpret_cast<GetConsoleModeFunction>(get_mode_.original());
    console_.writeConsole = reinterpret_cast<WriteConsoleWFunction>(write_.original());
    stand_in = &console_;
  }
  ConsoleStandIn(const ConsoleStandIn&) = delete;
  ConsoleStandIn& operator=(const ConsoleStandIn&) = delete;
  ~ConsoleStandIn() {
    stand_in = nullptr;
    ::_close(descriptor_);
  }

  int descriptor() const { return descriptor_; }
  const std::vector<std::u16string>& writes() const { return console_.writes; }

 private:
  int descriptor_;
  StandInConsole console_;
  ImportReplacement get_mode_;
  ImportReplacement write_;
};

bool isHighSurrogate(char16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

struct ConsoleCase {
  std::string what;
  std::string text;
  std::u16string shown;
};

const std::string kSmile = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
const std::u16string kSmileUnits = u"\U0001F600";

// The tool's buffers: of UTF-16 units for the console, and of bytes for the stream.
constexpr std::size_t kUnitBuffer = 1024;
constexpr std::size_t kByteBuffer = 4096;

std::vector<ConsoleCase> consoleCases() {
  std::vector<ConsoleCase> cases;
  for (const std::size_t before :
       {kUnitBuffer - 2, kUnitBuffer - 1, 2 * kUnitBuffer - 3, 2 * kUnitBuffer - 1}) {
    cases.push_back({std::to_string(before) + " units before a pair",
                     std::string(before, 'a') + kSmile + "b",
                     std::u16string(before, u'a') + kSmileUnits + u"b"});
  }
  for (const std::size_t cut : {1u, 2u, 3u}) {
    cases.push_back({"the end of the bytes cuts a pair after its byte " + std::to_string(cut),
                     std::string(kByteBuffer - cut, 'a') + kSmile + "b",
                     std::u16string(kByteBuffer - cut, u'a') + kSmileUnits + u"b"});
  }
  ConsoleCase pairs{"pairs after one unit, across every end", "a", u"a"};
  for (int i = 0; i < 3000; ++i) {
    pairs.text += kSmile;
    pairs.shown += kSmileUnits;
  }
  cases.push_back(pairs);
  return cases;
}

TEST(ConsoleOutput, EveryCharacterArrivesWholeWithinOneWrite) {
  for (const ConsoleCase& c : consoleCases()) {
    SCOPED_TRACE(c.what);
    const ConsoleStandIn console;
    {
      DescriptorOutput output(console.descriptor(), "standard output");
      std::ostream out(&output);
      out << c.text << std::flush;
    }
    std::u16string shown;
    for (const std::u16string& write : console.writes()) {
      ASSERT_FALSE(write.empty());
      // A longer write was read from past the end of the buffer.
      EXPECT_LE(write.size(), kUnitBuffer) << "after " << shown.size() << " units";
      EXPECT_FALSE(isHighSurrogate(write.back()))
          << "a write ends inside a pair, after " << shown.size() + write.size() << " units";
      EXPECT_FALSE(isLowSurrogate(write.front()))
          << "a write starts inside a pair, after " << shown.size() << " units";
      shown += write;
    }
    EXPECT_TRUE(shown == c.shown) << "the console shows " << shown.size() << " units, not the "
                                  << c.shown.size() << " of the text";
  }
}

}  // namespace
