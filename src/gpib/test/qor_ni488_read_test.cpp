// The reads ReadObject makes of the bus library, over a fake library that records every ibrd.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "com/module_exports.h"
#include "fake/fake_ni488.h"
#include "gpib_session.h"
#include "io/io.h"
#include "ioutils/read_object.h"
#include "qor_ni488.h"

namespace gpib {
namespace {

com::HRESULT create(com::Ptr<io::IIOGpib>* io) {
  return com::factory<QorNI488>()->CreateInstance(nullptr, io::IIOGpib::iid, io->put_void());
}

class qor_ni488_read_test : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QOR_GPIB_LIBRARY", FAKE_NI488_LIBRARY, 1);
    ASSERT_EQ(create(&io_), com::S_OK);
    ASSERT_EQ(io_->Connect(com::Variant("GPIB0::7")), com::S_OK);
  }
  static std::vector<long> reads() {
    std::vector<long> counts(64);
    counts.resize(static_cast<std::size_t>(fake_ni488_reads(counts.data(), 64)));
    return counts;
  }
  // The bytes each ibrd delivered for one ReadObject of a reply of size bytes.
  std::vector<long> chunks_of(std::size_t size, std::size_t* received) {
    const std::string reply(size, 'x');
    fake_ni488_set_reply(reply.data(), static_cast<long>(reply.size()));
    com::Ptr<io::IReadObject> object;
    EXPECT_EQ(io_->get_ReadObject(&object), com::S_OK);
    *received = object ? static_cast<ioutils::ReadObject*>(object.get())->bytes().size() : 0;
    return reads();
  }
  com::Ptr<io::IIOGpib> io_;
};

TEST_F(qor_ni488_read_test, read_object_reads_in_chunks_of_one_less_than_the_buffer) {
  std::size_t received = 0;
  EXPECT_EQ(chunks_of(3000, &received), (std::vector<long>{1023, 1023, 954}));
  EXPECT_EQ(received, 3000u);
  // A reply that fills its last chunk exactly ends with it: no read waits past END.
  EXPECT_EQ(chunks_of(2046, &received), (std::vector<long>{1023, 1023}));
  EXPECT_EQ(received, 2046u);
  ASSERT_EQ(io_->put_BufferSize(2), com::S_OK);
  EXPECT_EQ(chunks_of(3, &received), (std::vector<long>{1, 1, 1}));
}

TEST_F(qor_ni488_read_test, reply_that_never_ends_stops_at_the_limit_with_an_error) {
  auto library = Ni488Library::bind(FAKE_NI488_LIBRARY);
  ASSERT_TRUE(library);
  GpibSession session(std::move(library));
  ASSERT_TRUE(session.open("GPIB0::7").ok());
  session.start("GPIB0::7");
  fake_ni488_set_endless_reply();
  std::vector<std::uint8_t> reply;
  const Outcome outcome = session.read_reply(1023, &reply, 5000);
  EXPECT_EQ(outcome.hr, com::IO_E_FAILED);
  EXPECT_EQ(outcome.text, "Reply exceeds the longest one accepted (256 MiB).");
  // The bytes up to the limit are kept, and no read asks past it.
  EXPECT_EQ(reply.size(), 5000u);
  EXPECT_EQ(reads(), (std::vector<long>{1023, 1023, 1023, 1023, 908}));
}

}  // namespace
}  // namespace gpib
