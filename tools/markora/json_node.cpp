#include "json_node.h"

#include "text_display.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <string>
#include <string_view>

namespace markora_tool {

using Json = nlohmann::json;

bool isWhereMember(std::string_view key) {
  return key == "number" || key == "offset" || key == "size";
}

namespace {

bool isNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Builds a JsonNode from the parser's events, none deeper than kJsonDepthLimit and no more
// than kJsonValueLimit of them. An array or object that is the value of a member the line
// does not read is kept as its kind alone, its contents passed over as they are parsed.
class NodeBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit NodeBuilder(std::string_view text) : text_(text) {}

  bool null() override {
    return add(JsonNode::Kind::null, [](JsonNode&) {});
  }
  bool boolean(bool value) override {
    return add(JsonNode::Kind::boolean, [&](JsonNode& node) { node.boolean = value; });
  }
  bool number_integer(number_integer_t value) override {
    const std::string_view text = nextNumber();
    return add(JsonNode::Kind::integer, [&](JsonNode& node) {
      node.integer = value;
      node.text = text;
    });
  }
  bool number_unsigned(number_unsigned_t value) override {
    const std::string_view text = nextNumber();
    return add(JsonNode::Kind::unsigned_integer, [&](JsonNode& node) {
      node.unsigned_integer = value;
      node.text = text;
    });
  }
  bool number_float(number_float_t value, const string_t& text) override {
    nextNumber();
    return add(JsonNode::Kind::real, [&](JsonNode& node) {
      node.real = value;
      node.text = text;
    });
  }
  bool string(string_t& value) override {
    return add(JsonNode::Kind::string, [&](JsonNode& node) { node.text = std::move(value); });
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(JsonNode::Kind::object); }
  bool key(string_t& key) override {
    if (skip_ != 0) {
      return true;
    }
    for (const auto& member : open_.back()->members) {
      if (member.first == key) {
        return fail(pathTo(key), "given twice in one object, and which of the two was meant "
                                 "cannot be told");
      }
    }
    key_ = std::move(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(JsonNode::Kind::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::json::exception& error) override {
    if (!value_error_) {
      error_ = error.what();
    }
    return false;
  }

  JsonNode& root() { return root_; }
  const std::string& error() const { return error_; }
  // Set where the text is JSON but holds no value of the line, with the field it is in.
  bool valueError() const { return value_error_; }
  const std::string& field() const { return field_; }

 private:
  // A scalar, filled in by fill, unless it is inside a value passed over.
  template <typename Fill>
  bool add(JsonNode::Kind kind, Fill&& fill) {
    if (skip_ != 0) {
      return true;
    }
    JsonNode* node = place(kind);
    if (node == nullptr) {
      return false;
    }
    fill(*node);
    return true;
  }

  // The node the next value goes into: the root, an object's member or an array's element;
  // nullptr, with the error set, past kJsonValueLimit.
  JsonNode* place(JsonNode::Kind kind) {
    if (++values_ > kJsonValueLimit) {
      fail("", "holds more than " + std::to_string(kJsonValueLimit) +
                   " JSON values, far more than a line of any value has");
      return nullptr;
    }
    JsonNode* node = &root_;
    if (!open_.empty()) {
      JsonNode& parent = *open_.back();
      if (parent.kind == JsonNode::Kind::object) {
        parent.members.emplace_back(std::move(key_), JsonNode());
        node = &parent.members.back().second;
      } else {
        parent.elements.emplace_back();
        node = &parent.elements.back();
      }
    }
    node->kind = kind;
    return node;
  }

  // A node's children are added while it is open, and no sibling of it then: the pointers to
  // the open ones stay valid.
  bool open(JsonNode::Kind kind) {
    if (open_.size() + skip_ >= kJsonDepthLimit) {
      error_ = "nested deeper than " + std::to_string(kJsonDepthLimit) + " levels";
      return false;
    }
    if (skip_ != 0) {
      ++skip_;
      return true;
    }
    const bool ignored = open_.size() == 1 && open_[0]->kind == JsonNode::Kind::object &&
                         isWhereMember(key_);
    const std::string key =
        open_.empty() || open_.back()->kind == JsonNode::Kind::array ? std::string() : key_;
    JsonNode* node = place(kind);
    if (node == nullptr) {
      return false;
    }
    if (ignored) {
      skip_ = 1;
    } else {
      open_.push_back(node);
      keys_.push_back(key);
    }
    return true;
  }

  bool close() {
    if (skip_ != 0) {
      --skip_;
    } else {
      open_.pop_back();
      keys_.pop_back();
    }
    return true;
  }

  // The field a key of the innermost open object names, as the text form labels it: the
  // record's fields without the "fields" of the line around them.
  std::string pathTo(const std::string& key) const {
    std::string path;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i].empty() || (i == 1 && keys_[i] == "fields")) {
        continue;
      }
      path += keys_[i] + '.';
    }
    return path + key;
  }

  bool fail(std::string field, std::string message) {
    value_error_ = true;
    field_ = std::move(field);
    error_ = std::move(message);
    return false;
  }

  // The text of the next number of the line, which the parser has read up to its end: it
  // gives an integer's value alone, and for a double "-0" is not 0.
  std::string_view nextNumber() {
    while (scanned_ < text_.size()) {
      const char c = text_[scanned_];
      if (c == '"') {
        for (++scanned_; scanned_ < text_.size() && text_[scanned_] != '"'; ++scanned_) {
          if (text_[scanned_] == '\\') {
            ++scanned_;
          }
        }
        ++scanned_;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        const std::size_t start = scanned_;
        while (scanned_ < text_.size() && isNumberCharacter(text_[scanned_])) {
          ++scanned_;
        }
        return text_.substr(start, scanned_ - start);
      } else {
        ++scanned_;
      }
    }
    return {};
  }

  std::string_view text_;
  std::size_t scanned_ = 0;  // in text_, up to the end of the last number given
  JsonNode root_;
  std::vector<JsonNode*> open_;
  std::vector<std::string> keys_;  // the key each open node is the value of, "" for none
  std::string key_;
  std::size_t skip_ = 0;  // the depth inside a value passed over, 0 outside one
  std::size_t values_ = 0;
  std::string error_;
  std::string field_;
  bool value_error_ = false;
};

// The parser's message without its "[json.exception.parse_error.101] " tag, and with the
// column alone of where it stopped: its line is always 1, the line of input is told before.
std::string parserMessage(std::string_view text) {
  const std::size_t tag_end = text.find("] ");
  if (text.substr(0, 1) == "[" && tag_end != std::string_view::npos) {
    text.remove_prefix(tag_end + 2);
  }
  constexpr std::string_view kLineOne = "parse error at line 1, ";
  if (text.substr(0, kLineOne.size()) == kLineOne) {
    return "at " + escapeControls(text.substr(kLineOne.size()));
  }
  return escapeControls(text);
}

}  // namespace

const JsonNode* JsonNode::find(std::string_view key) const {
  for (const auto& member : members) {
    if (member.first == key) {
      return &member.second;
    }
  }
  return nullptr;
}

JsonNode parseJson(std::string_view text) {
  // The parser takes a NUL for the end of its input, and would end the line there.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    const auto column = static_cast<const char*>(nul) - text.data() + 1;
    throw JsonValueError("", "not JSON: at column " + std::to_string(column) +
                                 ": a NUL byte, which JSON holds only as \\u0000 in a string");
  }
  NodeBuilder builder(text);
  if (!Json::sax_parse(text, &builder)) {
    if (builder.valueError()) {
      throw JsonValueError(builder.field(), builder.error());
    }
    throw JsonValueError("", "not JSON: " + parserMessage(builder.error()));
  }
  return std::move(builder.root());
}

}  // namespace markora_tool
