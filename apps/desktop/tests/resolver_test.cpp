#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/invoke.hpp"

namespace veltra::desktop::bridge {
namespace {

struct Answers {
  std::vector<InvokeAnswer> got;
  Resolver::Sink sink() {
    return [this](InvokeAnswer a) { got.push_back(std::move(a)); };
  }
};

TEST(Resolver, AnswersOnceWhateverTheBodyDoes) {
  {
    Answers answers;
    {
      Resolver r("greet", answers.sink());
      r.resolve("Hello");
      r.reject("late");  // ignored
    }
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_TRUE(answers.got[0].ok);
    EXPECT_EQ(answers.got[0].value(), "Hello");
  }
  {
    Answers answers;
    { Resolver r("greet", answers.sink()); }  // dropped without an answer
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_FALSE(answers.got[0].ok);
    EXPECT_EQ(answers.got[0].value(), "INTERNAL_ERROR: command greet ended without an answer");
  }
  {
    Answers answers;
    try {
      Resolver r("greet", answers.sink());
      throw std::runtime_error("body failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_FALSE(answers.got[0].ok);
  }
  {
    Answers answers;
    {
      Resolver r("unknown", answers.sink());
      r.release();
    }
    EXPECT_TRUE(answers.got.empty());
  }
}

TEST(Resolver, MovingKeepsOneAnswer) {
  Answers answers;
  Resolver a("greet", answers.sink());
  Resolver b = std::move(a);
  EXPECT_TRUE(a.done());
  Resolver c("other", answers.sink());
  c = std::move(b);  // the overwritten resolver answers with its error first
  c.resolve(1);
  ASSERT_EQ(answers.got.size(), 2u);
  EXPECT_FALSE(answers.got[0].ok);
  EXPECT_EQ(answers.got[1].value(), 1);
}

TEST(Resolver, AnswersFromOtherThreads) {
  std::atomic<int> answered = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 64; ++i) {
    Resolver r("slow", [&](InvokeAnswer) { ++answered; });
    threads.emplace_back([r = std::move(r), i]() mutable {
      if (i % 2 == 0) r.resolve(i);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(answered.load(), 64);
}

TEST(Resolver, EnvelopeShapes) {
  EXPECT_EQ(answer_envelope({true, nlohmann::json()}), R"({"status":"ok","data":null})");
  EXPECT_EQ(answer_envelope({false, "E"}), R"({"status":"error","error":"E"})");
  // A record's writer text goes out as it is, its keys in the record's order.
  EXPECT_EQ(answer_envelope(InvokeAnswer::from_json_text(true, R"({"theme":"dark","language":null})")),
            R"({"status":"ok","data":{"theme":"dark","language":null}})");
  EXPECT_EQ(command_not_found_text("Greet"), "Command Greet not found");
}

}  // namespace
}  // namespace veltra::desktop::bridge
