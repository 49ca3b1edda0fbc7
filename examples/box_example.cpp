// Builds a box, copies and compares it, prints an enumerator and parses it back.

#include <markora/markora.h>

#include <iostream>
#include <string>

namespace markora = velt::iface::markora;

int main() {
  const markora::Box original(10, 20.5, 200, 0.125);
  markora::Box copy = original;
  // The copy is a separate object, so the two boxes now differ in max_y alone: 0.125 in the
  // original, 40 here.
  copy.setMaxY(40);

  std::cout << "original: " << original << '\n'
            << "copy:     " << copy << '\n'
            << "original == copy: " << (original == copy ? "yes" : "no") << '\n'
            << "original <  copy: " << (original < copy ? "yes" : "no") << '\n';

  const markora::PageNumberLocation location = markora::PAGENUMBERLOCATION_BOTTOM_RIGHT;
  const std::string name = markora::ToString(location);
  // The enumeration has to be named, since a string argument cannot tell the template which one to
  // return.
  const auto parsed = markora::FromString<markora::PageNumberLocation>(name);
  std::cout << "location: " << name << " (" << static_cast<int>(location) << ")"
            << ", parsed back: " << static_cast<int>(parsed) << '\n';
  // The exit status reflects the name's round trip only; the box comparisons above are just
  // printed.
  return parsed == location ? 0 : 1;
}
