// The documents' lists of types hold every type of the catalog: a paragraph that names two or
// more of its records as code (`Box`) names every one, and so for its enumerations. A record
// the catalog gains fails here until each list names it. The benchmark's guide is not among the
// documents: it measures the records it was written for.

#include <markora_catalog/types.h>

#include <gtest/gtest.h>

#include "support/case_name.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace catalog = markora_catalog;

struct Paragraph {
  int line;  // where it starts, from 1
  std::string text;
};

// The paragraphs of a Markdown file outside its fenced blocks.
std::vector<Paragraph> paragraphsOf(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<Paragraph> paragraphs(1);
  bool fenced = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      paragraphs.push_back({});
    } else if (fenced || line.empty()) {
      if (!paragraphs.back().text.empty()) {
        paragraphs.push_back({});
      }
    } else {
      if (paragraphs.back().text.empty()) {
        paragraphs.back().line = number;
      }
      paragraphs.back().text += line + "\n";
    }
  }
  return paragraphs;
}

template <typename ForEach>
std::vector<std::string> namesOf(ForEach for_each) {
  std::vector<std::string> names;
  for_each(
      [&](auto tag) { names.emplace_back(catalog::nameOf<typename decltype(tag)::type>()); });
  return names;
}

void expectWholeLists(const std::string& path, const char* kind,
                      const std::vector<std::string>& names) {
  for (const Paragraph& paragraph : paragraphsOf(path)) {
    std::vector<std::string> named;
    std::string missing;
    for (const std::string& name : names) {
      if (paragraph.text.find("`" + name + "`") != std::string::npos) {
        named.push_back(name);
      } else {
        missing += " `" + name + "`";
      }
    }
    if (named.size() >= 2) {
      EXPECT_EQ(missing, "") << path << ":" << paragraph.line << ": the paragraph names "
                             << named.size() << " of the catalog's " << kind << " but not"
                             << missing << "; add them there";
    }
  }
}

class TypeLists : public testing::TestWithParam<const char*> {};

TEST_P(TypeLists, NameEveryRecordAndEveryEnumerationOfTheCatalog) {
  const std::string path = std::string(MARKORA_SOURCE_DIR) + "/" + GetParam();
  expectWholeLists(path, "records", namesOf([](auto visit) { catalog::forEachRecord(visit); }));
  expectWholeLists(path, "enumerations",
                   namesOf([](auto visit) { catalog::forEachEnumeration(visit); }));
}

INSTANTIATE_TEST_SUITE_P(Documents, TypeLists,
                         testing::Values("README.md", "CONTRIBUTING.md", "docs/design.md",
                                         "docs/tool.md", "fuzz/README.md"),
                         [](const testing::TestParamInfo<const char*>& document) {
                           return markora_test::caseName(document.param);
                         });

}  // namespace
