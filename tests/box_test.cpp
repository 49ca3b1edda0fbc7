#include <markora/markora.h>
#include <gtest/gtest.h>
using namespace velt::iface::markora;
TEST(Smoke, Builds) {
  Box b(1, 2, 3, 4);
  EXPECT_EQ(b.toString(), "Box; min_x=1; min_y=2; max_x=3; max_y=4");
  PageNumberSettings p; EXPECT_EQ(p.getFont(), "");
  auto s = std::make_shared<ByteStream>();
  TextParamsMarshaller::Encode(s, TextParams(), nullptr, nullptr);
  EXPECT_EQ(TextParamsMarshaller::Decode(s, nullptr, nullptr), TextParams());
}
