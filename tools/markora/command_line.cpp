#include "command_line.h"

#include "decoder.h"
#include "platform_io.h"
#include "text_display.h"
#include "tool_errors.h"
#include "value_arguments.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <CLI/CLI.hpp>

#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef MARKORA_TOOL_VERSION
#error "the build defines MARKORA_TOOL_VERSION"
#endif

namespace markora_tool {
namespace {

using catalog::Bytes;

const char* const kExitCodes =
    "Exit codes: 0 done; 1 the input ends inside a value; 2 the command line is wrong; "
    "3 a file or stream cannot be read or written; 4 a fault of the tool.";

// ---- encode ----

// What one TYPE command of encode was given; it lives as long as the parser that fills it.
struct EncodeArguments {
  std::string output;
  bool force = false;
  std::string value;                          // an enumeration's VALUE
  std::map<std::string, std::string> fields;  // a record's field texts, by label
  std::vector<std::pair<std::string, CLI::Option*>> field_options;

  std::map<std::string, std::string> givenFields() const {
    std::map<std::string, std::string> given;
    for (const auto& [label, option] : field_options) {
      if (option->count() != 0) {
        given.emplace(label, fields.at(label));
      }
    }
    return given;
  }
};

struct EncodeCommand {
  CLI::App* command = nullptr;
  std::shared_ptr<EncodeArguments> arguments;
  std::function<Bytes(const EncodeArguments&)> encode;  // the wire form of the value given
};

template <typename T>
EncodeCommand addEncodeCommand(CLI::App& encode) {
  const std::string name(catalog::nameOf<T>());
  auto arguments = std::make_shared<EncodeArguments>();
  EncodeCommand result;
  result.arguments = arguments;

  std::string description = "a " + name;
  if constexpr (catalog::is_enumeration<T>) {
    description += ": VALUE, a name or a 32-bit number";
  } else {
    std::string options;
    for (const FieldOption& field : fieldOptionsOf<T>()) {
      options += (options.empty() ? "" : " ") + optionName(field.label);
    }
    description += ": " + options;
  }
  CLI::App* command = encode.add_subcommand(name, description);
  command->group("Types");
  command->allow_extras(false);
  command->footer("A value that starts with a dash goes after an equals sign: --text=-x.");
  command->add_option("--output", arguments->output, "write the bytes to FILE, made anew")
      ->type_name("FILE");
  command->add_flag("--force", arguments->force,
                    "write to standard output also when it is a terminal");

  if constexpr (catalog::is_enumeration<T>) {
    command
        ->add_option("VALUE", arguments->value,
                     "a " + name + " name (markora names " + name + ") or any 32-bit number")
        ->required()
        ->type_name("NAME|NUMBER");
    result.encode = [](const EncodeArguments& given) {
      return catalog::wireForm(parseEnumeration<T>("VALUE", given.value));
    };
  } else {
    for (const FieldOption& field : fieldOptionsOf<T>()) {
      CLI::Option* option =
          command->add_option(optionName(field.label), arguments->fields[field.label],
                              field.description)
              ->type_name(field.value_name);
      arguments->field_options.emplace_back(field.label, option);
    }
    result.encode = [](const EncodeArguments& given) {
      return catalog::wireForm(valueFromFields<T>(given.givenFields()));
    };
  }
  result.command = command;
  return result;
}

void writeEncoded(const Bytes& bytes, const EncodeArguments& arguments) {
  if (!arguments.output.empty()) {
    writeFile(arguments.output, bytes.data(), bytes.size());
    return;
  }
  if (!arguments.force && standardOutputIsTerminal()) {
    throw UsageError(
        "standard output is a terminal, and the wire bytes are binary: pipe them into "
        "another program (markora decode TYPE), give --output FILE, or add --force");
  }
  std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
  std::cout.flush();
  if (!std::cout) {
    throw IoError("cannot write standard output");
  }
}

// encode lets words it does not know through, so that a TYPE that is none gets this message
// rather than the parser's.
void checkEncodeType(const CLI::App& encode, bool chosen) {
  const std::vector<std::string> extras = encode.remaining();
  if (chosen && extras.empty()) {
    return;
  }
  if (extras.empty()) {
    throw UsageError("a TYPE is required, one of " + catalog::typeNames());
  }
  if (!extras.front().empty() && extras.front()[0] == '-') {
    throw UsageError("the TYPE comes first, before " + extras.front() +
                     ": markora encode TYPE [--FIELD VALUE ...]; the types are " +
                     catalog::typeNames());
  }
  throw UsageError("unknown type '" + escapeControls(extras.front()) + "'; the types are " +
                   catalog::typeNames());
}

// ---- decode and names ----

void checkType(const std::string& type) {
  if (!catalog::visitTypeNamed(type, [](auto) {})) {
    throw UsageError("unknown type '" + escapeControls(type) + "'; the types are " +
                     catalog::typeNames());
  }
}

void printNames(std::ostream& out, const std::string& only) {
  bool found = only.empty();
  bool first = true;
  catalog::forEachEnumeration([&](auto tag) {
    using E = typename decltype(tag)::type;
    const std::string_view name = catalog::nameOf<E>();
    if (!only.empty() && only != name) {
      return;
    }
    found = true;
    out << (first ? "" : "\n") << name << '\n';
    first = false;
    for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
      out << "  " << static_cast<int>(enumerator.value) << "  " << enumerator.name << '\n';
    }
  });
  if (!found) {
    throw UsageError("unknown enumeration '" + escapeControls(only) +
                     "'; the enumerations are " + catalog::typeNames(true));
  }
  out.flush();
  if (!out) {
    throw IoError("cannot write standard output");
  }
}

// The top level lets words it does not know through, so that a COMMAND that is none gets this
// message rather than the parser's.
void checkCommand(const CLI::App& app) {
  const std::vector<std::string> extras = app.remaining();
  const char* const commands = "encode, decode or names (markora --help)";
  if (extras.empty()) {
    if (app.get_subcommands().empty()) {
      throw UsageError(std::string("a command is required: ") + commands);
    }
    return;
  }
  const std::string& first = extras.front();
  const bool option = !first.empty() && first[0] == '-';
  throw UsageError((option ? "unknown option '" : "unknown command '") + escapeControls(first) +
                   "'; the commands are " + commands);
}

// "markora decode": the commands the parser got into, for messages.
std::string commandPath(const CLI::App& app) {
  std::string path = app.get_name();
  const CLI::App* current = &app;
  for (;;) {
    const std::vector<CLI::App*> chosen = current->get_subcommands();
    if (chosen.empty()) {
      return path;
    }
    current = chosen.front();
    path += " " + current->get_name();
  }
}

int fail(const std::string& command, const std::string& message, int code) {
  std::cout.flush();
  std::cerr << command << ": " << message << '\n';
  return code;
}

}  // namespace

int runCommandLine(int argc, const char* const* argv) {
  CLI::App app("Encodes, decodes and annotates values of the markora interface in their wire "
               "form, as programs exchange them.",
               "markora");
  app.set_version_flag("--version", "markora " MARKORA_TOOL_VERSION);
  app.require_subcommand(0, 1);
  app.footer(kExitCodes);

  CLI::App* encode = app.add_subcommand(
      "encode", "Write the wire form of one value: markora encode TYPE [--FIELD VALUE ...]");
  encode->require_subcommand(0, 1);
  std::vector<EncodeCommand> encode_commands;
  catalog::forEachType([&](auto tag) {
    encode_commands.push_back(addEncodeCommand<typename decltype(tag)::type>(*encode));
  });
  // After the TYPE commands exist, so that they do not inherit it.
  encode->allow_extras();

  CLI::App* decode = app.add_subcommand(
      "decode", "Read wire values until the input ends; print each one's text form on a line");
  std::string decode_type;
  std::string decode_file;
  std::string decode_count;
  bool decode_hex = false;
  bool decode_annotate = false;
  decode->add_option("TYPE", decode_type, "the type of every value: " + catalog::typeNames())
      ->required()
      ->type_name("");
  decode->add_option("FILE", decode_file, "the wire bytes (default, and -: standard input)")
      ->type_name("");
  CLI::Option* hex = decode->add_flag("--hex", decode_hex, "print each value's bytes before it");
  CLI::Option* annotate = decode->add_flag(
      "--annotate", decode_annotate,
      "print every field of each value on a line of its own: offset, bytes, decoded value");
  hex->excludes(annotate);
  annotate->excludes(hex);
  decode->add_option("--count", decode_count, "stop after N values")->type_name("N");
  decode->footer(kExitCodes);

  CLI::App* names =
      app.add_subcommand("names", "List the enumerators of each enumeration with their numbers");
  std::string names_enumeration;
  names->add_option("ENUM", names_enumeration, "only this one: " + catalog::typeNames(true))
      ->type_name("");

  // After the commands exist, so that they do not inherit it: a COMMAND that is none gets a
  // message of the tool's own.
  app.allow_extras();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {
      return app.exit(error);  // --help, --version
    }
    const std::string command = commandPath(app);
    return fail(command,
                std::string(error.what()) + "\nRun '" + command + " --help' for the options.",
                kExitUsage);
  }

  try {
    checkCommand(app);
  } catch (const UsageError& error) {
    return fail(app.get_name(), error.what(), error.code());
  }

  const std::string command = commandPath(app);
  try {
    if (encode->parsed()) {
      const EncodeCommand* chosen = nullptr;
      for (const EncodeCommand& candidate : encode_commands) {
        if (candidate.command->parsed()) {
          chosen = &candidate;
        }
      }
      checkEncodeType(*encode, chosen != nullptr);
      writeEncoded(chosen->encode(*chosen->arguments), *chosen->arguments);
    } else if (decode->parsed()) {
      checkType(decode_type);
      DecodeRequest request;
      request.view = decode_hex        ? DecodeView::hex
                     : decode_annotate ? DecodeView::annotate
                                       : DecodeView::text;
      if (decode->count("--count") != 0) {
        request.count = parseCount("--count", decode_count);
      }
      DescriptorSource input = decode_file.empty() || decode_file == "-"
                                   ? DescriptorSource::standardInput()
                                   : DescriptorSource::open(decode_file);
      decodeValues(decode_type, input, std::cout, request);
    } else if (names->parsed()) {
      printNames(std::cout, names_enumeration);
    }
    return kExitSuccess;
  } catch (const ToolError& error) {
    return fail(command, error.what(), error.code());
  } catch (const std::bad_alloc&) {
    return fail(command, "out of memory", kExitInternal);
  } catch (const std::exception& error) {
    return fail(command, std::string("internal error: ") + error.what(), kExitInternal);
  }
}

}  // namespace markora_tool
