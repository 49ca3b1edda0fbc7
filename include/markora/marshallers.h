// Wire marshallers: the size of every type's wire form, and its writing to and reading from a
// byte stream of the IPC runtime.
//
// A value's wire form is its fields' wire forms in declaration order, with nothing around or
// between them: an enumeration is its 32-bit value in 4 bytes, least significant first; int,
// double and string fields are the runtime's own; a nested record is written in place; each
// optional field of PageNumberSettings is a presence byte (01 or 00) and, when present, its
// value. Nothing is validated, and every exception of the runtime passes out unchanged; a
// Decode that fails returns nothing, and bytes an Encode already wrote stay written.
//
// A record's SizeOf is an int: a value whose wire form exceeds INT_MAX bytes cannot announce
// its size, and SizeOf refuses it with the runtime's StreamError, the exception the runtime
// throws for a single string that large. Encode writes field by field and checks no total of
// its own, so such a value is the caller's to avoid: size it first.
#ifndef MARKORA_MARSHALLERS_H
#define MARKORA_MARSHALLERS_H

#include <markora/box.h>
#include <markora/enumerations.h>
#include <markora/interface_brokers.h>
#include <markora/markora_export.h>
#include <markora/page_number_settings.h>
#include <markora/text_params.h>

#include <tarnex/tarnex.h>

#include <memory>

namespace velt::iface::markora {

using velt::proglibs::tarnex::ByteStream;
using velt::proglibs::tarnex::ConnectionHandler;

// ---- Enumerations: 4 bytes, the signed value least significant first, no range test ----

class MARKORA_EXPORT BitmapColorTypeMarshaller {
 public:
  BitmapColorTypeMarshaller() = delete;
  static int SizeOf(BitmapColorType value);
  static void Encode(std::shared_ptr<ByteStream> stream, BitmapColorType value,
                     std::shared_ptr<ConnectionHandler> handler);
  static BitmapColorType Decode(std::shared_ptr<ByteStream> stream,
                                std::shared_ptr<ConnectionHandler> handler);
};

class MARKORA_EXPORT HorizontalAlignmentMarshaller {
 public:
  HorizontalAlignmentMarshaller() = delete;
  static int SizeOf(HorizontalAlignment value);
  static void Encode(std::shared_ptr<ByteStream> stream, HorizontalAlignment value,
                     std::shared_ptr<ConnectionHandler> handler);
  static HorizontalAlignment Decode(std::shared_ptr<ByteStream> stream,
                                    std::shared_ptr<ConnectionHandler> handler);
};

class MARKORA_EXPORT VerticalAlignmentMarshaller {
 public:
  VerticalAlignmentMarshaller() = delete;
  static int SizeOf(VerticalAlignment value);
  static void Encode(std::shared_ptr<ByteStream> stream, VerticalAlignment value,
                     std::shared_ptr<ConnectionHandler> handler);
  static VerticalAlignment Decode(std::shared_ptr<ByteStream> stream,
                                  std::shared_ptr<ConnectionHandler> handler);
};

class MARKORA_EXPORT PageNumberLocationMarshaller {
 public:
  PageNumberLocationMarshaller() = delete;
  static int SizeOf(PageNumberLocation value);
  static void Encode(std::shared_ptr<ByteStream> stream, PageNumberLocation value,
                     std::shared_ptr<ConnectionHandler> handler);
  static PageNumberLocation Decode(std::shared_ptr<ByteStream> stream,
                                   std::shared_ptr<ConnectionHandler> handler);
};

// ---- Records: SizeOf, Encode and Decode visit the fields in one order ----

// min_x, min_y, max_x, max_y, each through the runtime's DoubleMarshaller.
class MARKORA_EXPORT BoxMarshaller {
 public:
  BoxMarshaller() = delete;
  static int SizeOf(const Box& value);
  static void Encode(std::shared_ptr<ByteStream> stream, const Box& value,
                     std::shared_ptr<ConnectionHandler> handler,
                     std::shared_ptr<InterfaceBrokers> brokers);
  static Box Decode(std::shared_ptr<ByteStream> stream,
                    std::shared_ptr<ConnectionHandler> handler,
                    std::shared_ptr<InterfaceBrokers> brokers);
};

// text, text_box, vertical_alignment, horizontal_alignment, font, font_size.
class MARKORA_EXPORT TextParamsMarshaller {
 public:
  TextParamsMarshaller() = delete;
  static int SizeOf(const TextParams& value);
  static void Encode(std::shared_ptr<ByteStream> stream, const TextParams& value,
                     std::shared_ptr<ConnectionHandler> handler,
                     std::shared_ptr<InterfaceBrokers> brokers);
  static TextParams Decode(std::shared_ptr<ByteStream> stream,
                           std::shared_ptr<ConnectionHandler> handler,
                           std::shared_ptr<InterfaceBrokers> brokers);
};

// starting_number, location, prefix, suffix, then a presence byte before each of font and
// font_size, the value following only when present. On decode any byte but 00 means present.
class MARKORA_EXPORT PageNumberSettingsMarshaller {
 public:
  PageNumberSettingsMarshaller() = delete;
  static int SizeOf(const PageNumberSettings& value);
  static void Encode(std::shared_ptr<ByteStream> stream, const PageNumberSettings& value,
                     std::shared_ptr<ConnectionHandler> handler,
                     std::shared_ptr<InterfaceBrokers> brokers);
  static PageNumberSettings Decode(std::shared_ptr<ByteStream> stream,
                                   std::shared_ptr<ConnectionHandler> handler,
                                   std::shared_ptr<InterfaceBrokers> brokers);
};

}  // namespace velt::iface::markora

#endif  // MARKORA_MARSHALLERS_H
