// The page of a capture as a text: the regions reach its script element whole and unable to
// end it, and the title is text.

#include "capture_page.h"

#include "bytes_source.h"
#include "capture_page_template.h"
#include "tool_errors.h"

#include <markora_catalog/wire.h>

#include <markora/markora.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using markora_tool::capturePage;

// The search resumes one character after the start of a match, not after its end, so overlapping
// matches count too: "aa" is found twice in "aaa".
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
  // The first closing tag after the opening one ends the element, as it does for an HTML parser,
  // so a region that carried that text raw would be cut short here.
  const std::size_t end = page.find("</script>", start);
  return page.substr(start + open.size(), end - start - open.size());
}

TEST(CapturePage, RegionsThatHoldMarkupCannotEndTheirElement) {
  // The lines cover a closing tag, an empty line, and a CRLF line with a comment opener, U+2028,
  // U+2029 and an escaped backslash right before "<", where replacing the "<" must not disturb the
  // escape.
  const std::string lines =
      "{\"regions\":[{\"value\":\"</script><script>alert(1)</script>\"}]}\n"
      "\n"
      "{\"value\":\"<!--<script>\",\"sep\":\"\xE2\x80\xA8\xE2\x80\xA9\",\"slash\":\"\\\\<\"}\r\n";
  // The page has closing tags of its own, so a page without data gives the number to expect; equal
  // counts mean the regions added none.
  const std::string empty = capturePage("", "");
  const std::string page = capturePage(lines, "");
  EXPECT_EQ(count(page, "</script"), count(empty, "</script"));
  EXPECT_EQ(count(page, "<!--"), count(empty, "<!--"));
  EXPECT_EQ(page.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(page.find("\xE2\x80\xA9"), std::string::npos);

  // What the page's script reads is the same JSON, line for line.
  const std::string embedded = regionsOf(page);
  // Each text keeps its own cursor, because escaped lines may be longer than the originals and the
  // offsets drift apart.
  std::size_t start = 0;
  std::size_t original_start = 0;
  for (int line = 0; line < 3; ++line) {
    const std::size_t end = embedded.find('\n', start);
    const std::size_t original_end = lines.find('\n', original_start);
    const std::string got = embedded.substr(start, end - start);
    const std::string want = lines.substr(original_start, original_end - original_start);
    // An empty line is no JSON and parse would throw on it, so it is compared as text. The "\r"
    // left on the third line is whitespace to the parser.
    if (want.empty()) {
      EXPECT_EQ(got, want);
    } else {
      EXPECT_EQ(nlohmann::json::parse(got), nlohmann::json::parse(want)) << got;
    }
    start = end + 1;
    original_start = original_end + 1;
  }
}

TEST(CapturePage, TitleIsText) {
  // The control byte 01 and the stray FF each become U+FFFD (EF BF BD), while the valid pair C3 A9
  // passes unchanged.
  const std::string page = capturePage("", "<b>&\"'\x01\xFFok\xC3\xA9");
  EXPECT_NE(
      page.find("<title>&lt;b&gt;&amp;&quot;&#39;\xEF\xBF\xBD\xEF\xBF\xBDok\xC3\xA9</title>"),
      std::string::npos);
}

// A page whose data would pass its bound is refused before the data that would pass it is
// written, and never ended as if whole; within the bound it is whole.
TEST(CapturePage, RefusesAPageMoreThanABrowserHolds) {
  namespace mk = velt::iface::markora;
  markora_catalog::Bytes capture;
  for (int number = 1; number <= 200; ++number) {
    const markora_catalog::Bytes one = markora_catalog::wireForm(mk::PageNumberSettings(
        number, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ", "", "Serif", std::nullopt));
    capture.insert(capture.end(), one.begin(), one.end());
  }
  const markora_tool::CaptureType& type = markora_tool::captureType("PageNumberSettings");
  markora_tool::ReadOptions options;
  options.keep_going = true;
  options.range_bytes = true;
  struct Bound {
    std::uint64_t most_data;
    bool whole;
  };
  // The same 200 values meet both bounds: 4000 leaves 20 bytes for each and is refused, 100000
  // leaves 500 and holds them all.
  for (const Bound bound : {Bound{4000, false}, Bound{100000, true}}) {
    SCOPED_TRACE(bound.most_data);
    std::ostringstream out;
    markora_tool_test::BytesSource input(capture);
    markora_tool::CapturePage page(out, "t", type.name, capture.size(), bound.most_data);
    if (bound.whole) {
      markora_tool::readCapture(type, input, options, page);
    } else {
      try {
        markora_tool::readCapture(type, input, options, page);
        // Reached only if readCapture returns normally, which would mean that the bound was not
        // enforced.
        ADD_FAILURE() << "no refusal";
      } catch (const markora_tool::UsageError& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "the page would hold more than 4000 bytes of data, more than a browser reads "
                  "as one string; view a part of the capture (--skip, or cut it with head -c)");
      }
    }
    const std::string written = out.str();
    // The text that follows the regions appears only in a finished page, so its absence shows that
    // the refused one was left open.
    EXPECT_EQ(written.find(markora_tool::page_template::kAfterRegions) != std::string::npos,
              bound.whole);
    // A refused page has no closing tag for regionsOf to find, so one is appended; in a whole page
    // the earlier tag is found first and the extra one changes nothing.
    EXPECT_LE(regionsOf(written + "</script>").size(), bound.most_data);
  }
}

}  // namespace
