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

// Creates the component through its class factory, with no outer object, asking for IIOGpib; the
// pointer comes back through io and the HRESULT says whether it was handed out.
com::HRESULT create(com::Ptr<io::IIOGpib>* io) {
  return com::factory<QorNI488>()->CreateInstance(nullptr, io::IIOGpib::iid, io->put_void());
}

class qor_ni488_read_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the component is created, so the bus library the component loads is the recording
    // fake; each test then starts connected to board 0, address 7.
    setenv("QOR_GPIB_LIBRARY", FAKE_NI488_LIBRARY, 1);
    ASSERT_EQ(create(&io_), com::S_OK);
    ASSERT_EQ(io_->Connect(com::Variant("GPIB0::7")), com::S_OK);
  }
  // Asks the fake for the count of each recorded ibrd, giving it room for 64, then trims the
  // vector to the number of entries the fake reports.
  static std::vector<long> reads() {
    std::vector<long> counts(64);
    counts.resize(static_cast<std::size_t>(fake_ni488_reads(counts.data(), 64)));
    return counts;
  }
  // The bytes each ibrd delivered for one ReadObject of a reply of size bytes.
  std::vector<long> chunks_of(std::size_t size, std::size_t* received) {
    const std::string reply(size, 'x');
    fake_ni488_set_reply(reply.data(), static_cast<long>(reply.size()));
    // The object is cast to the concrete ReadObject to reach its bytes, and no object counts as
    // zero bytes received.
    com::Ptr<io::IReadObject> object;
    EXPECT_EQ(io_->get_ReadObject(&object), com::S_OK);
    *received = object ? static_cast<ioutils::ReadObject*>(object.get())->bytes().size() : 0;
    return reads();
  }
  com::Ptr<io::IIOGpib> io_;
};

TEST_F(qor_ni488_read_test, read_object_reads_in_chunks_of_one_less_than_the_buffer) {
  std::size_t received = 0;
  // The default buffer of 1024 gives reads of at most 1023 bytes: two full chunks, 1023 + 1023 =
  // 2046, then the 3000 - 2046 = 954 that remain.
  EXPECT_EQ(chunks_of(3000, &received), (std::vector<long>{1023, 1023, 954}));
  EXPECT_EQ(received, 3000u);
  // A reply that fills its last chunk exactly ends with it: no read waits past END.
  EXPECT_EQ(chunks_of(2046, &received), (std::vector<long>{1023, 1023}));
  EXPECT_EQ(received, 2046u);
  // 2 is the smallest buffer accepted, which leaves chunks of one byte, so a 3-byte reply takes
  // three reads.
  ASSERT_EQ(io_->put_BufferSize(2), com::S_OK);
  EXPECT_EQ(chunks_of(3, &received), (std::vector<long>{1, 1, 1}));
}

TEST_F(qor_ni488_read_test, reply_that_never_ends_stops_at_the_limit_with_an_error) {
  auto library = Ni488Library::bind(FAKE_NI488_LIBRARY);
  ASSERT_TRUE(library);
  // Drives the session directly, without the component, so the reply limit can be lowered before
  // the read; open is followed by start on the same address.
  GpibSession session(std::move(library));
  ASSERT_TRUE(session.open("GPIB0::7").ok());
  session.start("GPIB0::7");
  session.set_reply_limit(5000);
  fake_ni488_set_endless_reply();
  const GpibSession::Reply reply = session.read_reply(1023);
  EXPECT_EQ(reply.outcome.hr, com::IO_E_FAILED);
  EXPECT_EQ(reply.outcome.text, "Reply exceeds the longest one accepted (256 MiB).");
  EXPECT_FALSE(reply.whole);
  // The bytes up to the limit are kept, and no read asks past it.
  EXPECT_EQ(reply.bytes->size(), 5000u);
  // Four full chunks make 4 * 1023 = 4092 bytes, and the fifth takes only the 5000 - 4092 = 908
  // still within the limit.
  EXPECT_EQ(reads(), (std::vector<long>{1023, 1023, 1023, 1023, 908}));
}

TEST_F(qor_ni488_read_test, reply_that_ends_at_the_limit_is_handed_out_and_one_byte_more_is_not) {
  // The reply limit lives on the component's session, reached through the concrete QorNI488.
  static_cast<QorNI488*>(io_.get())->session().set_reply_limit(5000);
  // Just under, exactly at and one byte over the limit: only the last fails, and then no read
  // object is handed out at all.
  struct Case {
    std::size_t size;
    com::HRESULT hr;
    bool handed_out;
  } cases[] = {{4999, com::S_OK, true}, {5000, com::S_OK, true}, {5001, com::IO_E_FAILED, false}};
  for (const Case& c : cases) {
    const std::string sent(c.size, 'x');
    fake_ni488_set_reply(sent.data(), static_cast<long>(sent.size()));
    com::Ptr<io::IReadObject> object;
    EXPECT_EQ(io_->get_ReadObject(&object), c.hr) << c.size;
    ASSERT_EQ(static_cast<bool>(object), c.handed_out) << c.size;
    if (object) {
      EXPECT_EQ(static_cast<ioutils::ReadObject*>(object.get())->bytes().size(), c.size);
    }
  }
}

TEST_F(qor_ni488_read_test, replies_still_held_are_not_overwritten_by_the_next_read) {
  // Blocks longer than one chunk, so that the second is read while the first is held.
  auto ask = [this](const std::string& sent) {
    fake_ni488_set_reply(sent.data(), static_cast<long>(sent.size()));
    com::Ptr<io::IReadObject> object;
    EXPECT_EQ(io_->get_ReadObject(&object), com::S_OK);
    return object;
  };
  auto text = [](io::IReadObject* object) {
    const auto& bytes = static_cast<ioutils::ReadObject*>(object)->bytes();
    return std::string(bytes.begin(), bytes.end());
  };
  // Definite-length blocks: "#4" says four length digits follow, "2000" is the length, then the
  // data and a line feed, 2007 bytes in all, more than one 1023-byte chunk.
  const std::string first = "#42000" + std::string(2000, 'a') + "\n";
  const std::string second = "#42500" + std::string(2500, 'b') + "\n";
  const std::string third = "#3900" + std::string(900, 'c') + "\n";

  com::Ptr<io::IReadObject> held = ask(first);
  com::Ptr<io::IFieldList> fields;
  // The field list is taken from the first reply while it is still held, before any further read.
  ASSERT_EQ(held->get_FieldList(&fields), com::S_OK);
  com::Ptr<io::IReadObject> next = ask(second);
  EXPECT_EQ(text(held.get()), first);
  EXPECT_EQ(text(next.get()), second);

  // A field list outlives its read object, and keeps its reply through the reads after it.
  held.reset();
  next.reset();
  next = ask(third);
  com::Variant value;
  ASSERT_EQ(fields->get_Value(&value), com::S_OK);
  ASSERT_NE(value.text_if(), nullptr);
  // The field list's value is the whole first reply, header included, less its final line feed.
  EXPECT_EQ(*value.text_if(), first.substr(0, first.size() - 1));
  EXPECT_EQ(text(next.get()), third);
}

TEST_F(qor_ni488_read_test, block_header_announcing_more_than_the_limit_reserves_no_more) {
  static_cast<QorNI488*>(io_.get())->session().set_reply_limit(5000);
  // The header announces a 999999999-byte block, far past the limit of 5000, but only 100 bytes
  // follow; the 111 bytes sent are handed out as they are.
  const std::string sent = "#9999999999" + std::string(100, 'z');
  fake_ni488_set_reply(sent.data(), static_cast<long>(sent.size()));
  com::Ptr<io::IReadObject> object;
  ASSERT_EQ(io_->get_ReadObject(&object), com::S_OK);
  const auto& bytes = static_cast<ioutils::ReadObject*>(object.get())->bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), sent);
  // The buffer's capacity stays within the limit rather than following the length the header
  // claims.
  EXPECT_LE(bytes.capacity(), 5000u);
}

}  // namespace
}  // namespace gpib
