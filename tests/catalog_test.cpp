// The catalog held to the library it describes, so that a wrong entry fails here rather than
// hiding a fault in the tool, the tests or the fuzzers that learn from it: its types are the
// marshallers marshallers.h declares, its enumerators are the library's names, each field's
// getter and setter belong together, its labels are the text form's in its order, and its
// field kinds in wire order read every sample's bytes back exactly, without the marshallers.

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <markora_catalog/samples.h>
#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <gtest/gtest.h>

#include "support/catalog_types.h"
#include "support/log_capture.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#ifndef MARKORA_MARSHALLERS_HEADER
#error "the build defines MARKORA_MARSHALLERS_HEADER, the path of marshallers.h"
#endif

namespace {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
namespace catalog = markora_catalog;
using catalog::Bytes;
using catalog::WireKind;

// ---- The type list ----

// Every marshaller class of the public header, by the name of its type.
std::set<std::string> declaredMarshallers() {
  std::ifstream in(MARKORA_MARSHALLERS_HEADER);
  EXPECT_TRUE(in) << "cannot read " << MARKORA_MARSHALLERS_HEADER;
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  const std::regex declaration(R"(class\s+MARKORA_EXPORT\s+(\w+)Marshaller\b)");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

TEST(Catalog, ListsEveryTypeThatHasAMarshallerAndNoOther) {
  std::set<std::string> listed;
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    using Marshaller = typename catalog::Describe<T>::Marshaller;
    static_assert(std::is_same_v<decltype(Marshaller::SizeOf(std::declval<const T&>())), int>);
    EXPECT_TRUE(listed.insert(std::string(catalog::nameOf<T>())).second)
        << catalog::nameOf<T>() << " is listed twice";
  });
  const std::set<std::string> declared = declaredMarshallers();
  EXPECT_FALSE(declared.empty());
  EXPECT_EQ(listed, declared) << "the catalog's types differ from the marshallers of "
                              << MARKORA_MARSHALLERS_HEADER;
}

TEST(Catalog, FindsEachTypeByItsNameAndNoneByAnother) {
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    bool same = false;
    EXPECT_TRUE(catalog::visitTypeNamed(catalog::nameOf<T>(), [&](auto found) {
      same = std::is_same_v<typename decltype(found)::type, T>;
    }));
    EXPECT_TRUE(same) << catalog::nameOf<T>();
  });
  for (const char* name : {"", "box", "Box ", "TextParam", "Marshaller"}) {
    EXPECT_FALSE(catalog::visitTypeNamed(name, [](auto) {})) << name;
  }
  EXPECT_EQ(catalog::typeNames(true),
            "BitmapColorType, HorizontalAlignment, VerticalAlignment, PageNumberLocation");
}

// ---- Enumerations ----

template <typename E>
class CatalogEnumeration : public testing::Test {};
TYPED_TEST_SUITE(CatalogEnumeration, markora_test::Enumerations, markora_test::CatalogName);

// The enumerators are 0, 1, 2, ... in order, each under the library's own name, and the value
// after the last names none.
TYPED_TEST(CatalogEnumeration, ListsEveryEnumeratorUnderTheLibrarysName) {
  using E = TypeParam;
  const markora_test::LogCapture log;
  int number = 0;
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    SCOPED_TRACE(std::string(enumerator.name));
    EXPECT_EQ(static_cast<int>(enumerator.value), number);
    EXPECT_EQ(mk::ToString(enumerator.value), enumerator.name);
    EXPECT_EQ(mk::FromString<E>(std::string(enumerator.name)), enumerator.value);
    ++number;
  }
  EXPECT_EQ(number, catalog::enumeratorCount<E>());
  EXPECT_EQ(mk::ToString(static_cast<E>(number)),
            "unknown " + std::string(catalog::nameOf<E>()));
  EXPECT_TRUE(log.records().empty());
}

// What every test, seed and benchmark that starts from the samples covers: each enumerator, and
// the values that name none, the one after the last first among them, where a lookup of names
// that reads one too far goes wrong.
TYPED_TEST(CatalogEnumeration, SamplesHoldEveryEnumeratorAndTheValuesThatNameNone) {
  using E = TypeParam;
  std::set<int> held;
  for (const auto& sample : catalog::samplesOf<E>()) {
    held.insert(static_cast<int>(sample.value));
  }
  std::set<int> wanted{catalog::enumeratorCount<E>(), -1, INT_MIN, INT_MAX};
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    wanted.insert(static_cast<int>(enumerator.value));
  }
  for (const int value : wanted) {
    EXPECT_EQ(held.count(value), 1u) << "no sample of the value " << value;
  }
}

// ---- Records ----

template <typename R>
class CatalogRecord : public testing::Test {};
TYPED_TEST_SUITE(CatalogRecord, markora_test::Records, markora_test::CatalogName);

// A value for a field other than the default one of V.
template <typename V>
V otherValue() {
  constexpr WireKind kind = catalog::kindOf<V>();
  if constexpr (kind == WireKind::integer) {
    return 41;
  } else if constexpr (kind == WireKind::real) {
    return 2.5;
  } else if constexpr (kind == WireKind::string) {
    return "other";
  } else if constexpr (kind == WireKind::enumeration) {
    return static_cast<V>(1);
  } else {
    V value;
    catalog::forEachField<V>([&](const auto& field) {
      field.set(value, otherValue<typename std::decay_t<decltype(field)>::Value>());
    });
    return value;
  }
}

// Each field's setter changes what its getter returns and nothing else of the record, and an
// optional field is present once set and absent once cleared.
TYPED_TEST(CatalogRecord, PairsEachGetterWithItsSetter) {
  using R = TypeParam;
  catalog::forEachField<R>([&](const auto& field) {
    using F = std::decay_t<decltype(field)>;
    using V = typename F::Value;
    SCOPED_TRACE(std::string(field.label));
    R value;
    field.set(value, otherValue<V>());
    EXPECT_TRUE(field.present(value));
    EXPECT_EQ(field.get(value), otherValue<V>());
    std::size_t changed = 0;
    catalog::forEachField<R>([&](const auto& each) {
      const R fresh;
      changed += each.present(value) != each.present(fresh) ||
                 (each.present(value) && each.get(value) != each.get(fresh));
    });
    EXPECT_EQ(changed, 1u) << "the setter changed another field too, or none";
    if constexpr (F::optional) {
      EXPECT_FALSE(field.present(R()));
      field.clear(value);
      EXPECT_FALSE(field.present(value));
    }
  });
}

// The labels of the text form, in its order: "Box; min_x=1; min_y=2" gives min_x, min_y. A
// nested record's labels follow its own.
std::vector<std::string> textLabels(const std::string& text) {
  std::vector<std::string> labels;
  std::size_t at = 0;
  while ((at = text.find("; ", at)) != std::string::npos) {
    at += 2;
    const std::size_t equals = text.find('=', at);
    labels.push_back(text.substr(at, equals - at));
  }
  return labels;
}

template <typename R>
void appendLabels(std::vector<std::string>& labels) {
  catalog::forEachField<R>([&](const auto& field) {
    labels.emplace_back(field.label);
    using V = typename std::decay_t<decltype(field)>::Value;
    if constexpr (catalog::kindOf<V>() == WireKind::record) {
      appendLabels<V>(labels);
    }
  });
}

TYPED_TEST(CatalogRecord, LabelsItsFieldsAsTheTextFormDoesInItsOrder) {
  using R = TypeParam;
  std::vector<std::string> labels;
  appendLabels<R>(labels);
  EXPECT_EQ(textLabels(mk::ToString(R())), labels);
}

// A walk of the wire form by the catalog's kinds alone, with the runtime's primitive
// marshallers: it reads back each field's value, so the catalog's fields are the wire's, in
// its order, of its kinds.
class KindWalk {
 public:
  explicit KindWalk(const Bytes& bytes) : stream_(catalog::streamOf(bytes)) {}

  template <typename R>
  bool matches(const R& value) {
    bool all = true;
    catalog::forEachField<R>([&](const auto& field) {
      using F = std::decay_t<decltype(field)>;
      using V = typename F::Value;
      if constexpr (F::optional) {
        const bool present = *stream_->Read(1) != 0;
        all = all && present == field.present(value) &&
              (!present || matchesValue<V>(field.get(value)));
      } else {
        all = all && matchesValue<V>(field.get(value));
      }
    });
    return all;
  }

  std::size_t remaining() const { return stream_->Remaining(); }

 private:
  template <typename V>
  bool matchesValue(const V& expected) {
    constexpr WireKind kind = catalog::kindOf<V>();
    if constexpr (kind == WireKind::integer) {
      return tx::IntMarshaller::Decode(stream_, nullptr) == expected;
    } else if constexpr (kind == WireKind::real) {
      const double read = tx::DoubleMarshaller::Decode(stream_, nullptr);
      return std::memcmp(&read, &expected, sizeof read) == 0 ||
             (std::isnan(read) && std::isnan(expected));
    } else if constexpr (kind == WireKind::string) {
      return tx::StringMarshaller::Decode(stream_, nullptr) == expected;
    } else if constexpr (kind == WireKind::enumeration) {
      return tx::IntMarshaller::Decode(stream_, nullptr) == static_cast<int>(expected);
    } else {
      return matches(expected);
    }
  }

  catalog::Stream stream_;
};

TYPED_TEST(CatalogRecord, ReadsEverySamplesWireFormBackByItsFieldKinds) {
  for (const auto& sample : catalog::samplesOf<TypeParam>()) {
    SCOPED_TRACE(sample.name);
    KindWalk walk(catalog::wireForm(sample.value));
    try {
      EXPECT_TRUE(walk.matches(sample.value));
    } catch (const tx::StreamError& error) {
      ADD_FAILURE() << "the bytes end before the catalog's fields do: " << error.what();
    }
    EXPECT_EQ(walk.remaining(), 0u) << "bytes after the catalog's last field";
  }
}

}  // namespace
