// The page of a capture as a text: the regions reach its script element whole and unable to
// end it, a line that is no JSON object is refused with its number, and the title is text.

#include "capture_page.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/case_name.h"

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using markora_tool::capturePage;

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// The text of the element that holds the regions.
std::string regionsOf(const std::string& page) {
  const std::string open = R"(<script type="application/json" id="regions">)";
  const std::size_t start = page.find(open);
  EXPECT_NE(start, std::string::npos);
  const std::size_t end = page.find("</script>", start);
  return page.substr(start + open.size(), end - start - open.size());
}

TEST(CapturePage, RegionsThatHoldMarkupCannotEndTheirElement) {
  const std::string lines =
      "{\"regions\":[{\"value\":\"</script><script>alert(1)</script>\"}]}\n"
      "\n"
      "{\"value\":\"<!--<script>\",\"sep\":\"\xE2\x80\xA8\xE2\x80\xA9\",\"slash\":\"\\\\<\"}\r\n";
  const std::string empty = capturePage("", "");
  const std::string page = capturePage(lines, "");
  EXPECT_EQ(count(page, "</script"), count(empty, "</script"));
  EXPECT_EQ(count(page, "<!--"), count(empty, "<!--"));
  EXPECT_EQ(page.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(page.find("\xE2\x80\xA9"), std::string::npos);

  // What the page's script reads is the same JSON, line for line.
  const std::string embedded = regionsOf(page);
  std::size_t start = 0;
  std::size_t original_start = 0;
  for (int line = 0; line < 3; ++line) {
    const std::size_t end = embedded.find('\n', start);
    const std::size_t original_end = lines.find('\n', original_start);
    const std::string got = embedded.substr(start, end - start);
    const std::string want = lines.substr(original_start, original_end - original_start);
    if (want.empty()) {
      EXPECT_EQ(got, want);
    } else {
      EXPECT_EQ(nlohmann::json::parse(got), nlohmann::json::parse(want)) << got;
    }
    start = end + 1;
    original_start = original_end + 1;
  }
}

struct BadLines {
  const char* what;
  const char* lines;
  const char* message;
};

void PrintTo(const BadLines& bad, std::ostream* out) { *out << bad.what; }

class CapturePageRefuses : public testing::TestWithParam<BadLines> {};

TEST_P(CapturePageRefuses, TellsTheLineAndWhatItHolds) {
  try {
    capturePage(GetParam().lines, "capture");
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().message, 0), 0u) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    NoJsonObject, CapturePageRefuses,
    testing::Values(BadLines{"an array", "{}\n[1,2]\n",
                             "regions line 2: expected a JSON object, found a JSON array"},
                    BadLines{"a string after a blank line", "{}\n\n\"<\"",
                             "regions line 3: expected a JSON object, found a JSON string"},
                    BadLines{"text after the object", "{\"a\":1} x\n",
                             "regions line 1: expected a JSON object, found no JSON: "},
                    BadLines{"a byte that is no UTF-8", "{\"a\":\"\xFF\"}",
                             "regions line 1: expected a JSON object, found no JSON: "},
                    BadLines{"a line break inside the object", "{\"a\":\n1}",
                             "regions line 1: expected a JSON object, found no JSON: "}),
    markora_test::PrintedName());

TEST(CapturePage, TitleIsText) {
  const std::string page = capturePage("", "<b>&\"'\x01\xFFok\xC3\xA9");
  EXPECT_NE(
      page.find("<title>&lt;b&gt;&amp;&quot;&#39;\xEF\xBF\xBD\xEF\xBF\xBDok\xC3\xA9</title>"),
      std::string::npos);
}

}  // namespace
