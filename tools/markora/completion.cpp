// markora names --complete: what the shell may put in place of the word being typed, asked of
// the tool so that a new command, type, field or enumerator completes by itself.
#include "command_parsing.h"

#include "out_of_memory.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace markora_tool {
namespace {

namespace catalog = markora_catalog;

std::vector<std::string> typeNames(bool enumerations_only) {
  std::vector<std::string> names;
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    if (!enumerations_only || catalog::is_enumeration<T>) {
      names.emplace_back(catalog::nameOf<T>());
    }
  });
  return names;
}

template <typename E>
std::vector<std::string> enumeratorNames() {
  std::vector<std::string> names;
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    names.emplace_back(enumerator.name);
  }
  return names;
}

// The enumerators a VALUE of type takes, or, given an option, those of the type's field that
// the option sets; none where that is no enumeration.
std::vector<std::string> enumeratorsFor(const std::string& type, const std::string& option) {
  std::vector<std::string> names;
  catalog::visitTypeNamed(type, [&](auto tag) {
    using T = typename decltype(tag)::type;
    if constexpr (catalog::is_enumeration<T>) {
      if (option.empty()) {
        names = enumeratorNames<T>();
      }
    } else {
      catalog::forEachField<T>([&](const auto& field) {
        using F = std::decay_t<decltype(field)>;
        using V = typename F::Value;
        if constexpr (F::value_kind == catalog::WireKind::enumeration) {
          if (optionName(std::string(field.label)) == option) {
            names = enumeratorNames<V>();
          }
        }
      });
    }
  });
  return names;
}

struct Taken {
  std::vector<std::string> value_options;
  std::vector<std::string> options;  // every option, those that take a value too
  std::vector<std::string> operands;
};

Taken takenBy(const std::string& listing) {
  Taken taken;
  std::istringstream in(listing);
  for (std::string kind, name; in >> kind >> name;) {
    if (kind == "operand") {
      taken.operands.push_back(name);
    } else {
      taken.options.push_back(name);
      if (kind == "option") {
        taken.value_options.push_back(name);
      }
    }
  }
  return taken;
}

bool among(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& candidate : names) {
    if (candidate == name) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> candidates(Arguments words, const ToolStreams& streams,
                                    const OutOfMemoryWatch& watch) {
  // markora help COMMAND [TYPE] completes as the command and TYPE do, and takes no more.
  bool help = false;
  if (words.size() > 1 && words.front() == "help") {
    help = true;
    words.erase(words.begin());
  }
  if (words.size() == 1) {
    std::vector<std::string> names;
    for (const Command& command : toolCommands()) {
      if (!help || std::string(command.name) != "help") {
        names.emplace_back(command.name);
      }
    }
    if (!help) {
      names.insert(names.end(), {"--help", "--version"});
    }
    return names;
  }
  const std::string& command = words.front();
  std::size_t first = 1;  // the first word that the command's parser reads
  std::string type;       // encode's TYPE
  if (command == "encode") {
    if (words.size() == 2) {
      return typeNames(false);
    }
    type = words[1];
    first = 2;
  }
  if (help) {
    return {};
  }
  Arguments prefix(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(first));
  prefix.emplace_back(kListOptions);
  const Taken taken = takenBy(commandOutput(prefix, streams, watch));
  if (taken.options.empty() && taken.operands.empty()) {
    return {};
  }
  const std::string& current = words.back();
  std::size_t operands = 0;
  bool ended = false;
  std::string value_of;  // the option whose value current is
  for (std::size_t i = first; i + 1 < words.size(); ++i) {
    const std::string& word = words[i];
    value_of.clear();
    if (!ended && word == "--") {
      ended = true;
    } else if (!ended && word.size() > 1 && word[0] == '-' &&
               !(word[1] >= '0' && word[1] <= '9')) {
      if (among(taken.value_options, word)) {
        if (i + 2 == words.size()) {
          value_of = word;
        }
        ++i;
      }
    } else {
      ++operands;
    }
  }
  if (!value_of.empty()) {
    return type.empty() ? std::vector<std::string>() : enumeratorsFor(type, value_of);
  }
  if (!ended && !current.empty() && current[0] == '-') {
    return taken.options;
  }
  if (operands >= taken.operands.size()) {
    return {};
  }
  const std::string& operand = taken.operands[operands];
  if (operand == "TYPE") {
    return typeNames(false);
  }
  if (operand == "ENUM") {
    return typeNames(true);
  }
  if (operand == "VALUE" && !type.empty()) {
    return enumeratorsFor(type, "");
  }
  return {};
}

}  // namespace

void writeCompletions(const Arguments& words, const ToolStreams& streams,
                      const OutOfMemoryWatch& watch) {
  if (words.empty()) {
    return;
  }
  const std::string& current = words.back();
  std::string lines;
  for (const std::string& candidate : candidates(words, streams, watch)) {
    if (candidate.compare(0, current.size(), current) == 0) {
      lines += candidate + '\n';
    }
  }
  watch.check();
  streams.output << lines;
}

}  // namespace markora_tool
