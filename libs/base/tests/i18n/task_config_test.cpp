#include "veltra/base/i18n/task_config.hpp"

#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veltra::base {
namespace {

TaskConfig make_config(std::string_view language) {
  return std::make_shared<const nlohmann::json>(nlohmann::json{{"ui.language.current", language}});
}

TEST(TaskConfigSeam, ScopesNestAndRestore) {
  EXPECT_EQ(current_task_config(), nullptr);
  EXPECT_EQ(task_config_value("ui.language.current"), nullptr);
  {
    TaskConfigScope outer(make_config("zh-CN"));
    EXPECT_EQ(*task_config_value("ui.language.current"), "zh-CN");
    EXPECT_EQ(task_config_value("absent"), nullptr);
    {
      TaskConfigScope inner(nullptr);
      EXPECT_EQ(task_config_value("ui.language.current"), nullptr);
    }
    EXPECT_EQ(*task_config_value("ui.language.current"), "zh-CN");
  }
  EXPECT_EQ(current_task_config(), nullptr);
}

TEST(TaskConfigSeam, OtherThreadsSeeOnlyWhatIsHandedOver) {
  TaskConfigScope scope(make_config("zh"));
  const nlohmann::json* unbound = reinterpret_cast<const nlohmann::json*>(1);
  std::thread([&] { unbound = task_config_value("ui.language.current"); }).join();
  EXPECT_EQ(unbound, nullptr);

  std::string bound;
  std::thread(bind_task_config([&] { bound = task_config_value("ui.language.current")->get<std::string>(); }))
      .join();
  EXPECT_EQ(bound, "zh");
}

TEST(TaskConfigSeam, TwoTasksOnOneThreadEachSeeTheirOwn) {
  auto task_a = [] {
    TaskConfigScope scope(make_config("en"));
    return task_config_value("ui.language.current")->get<std::string>();
  };
  auto task_b = [] {
    TaskConfigScope scope(make_config("zh"));
    return task_config_value("ui.language.current")->get<std::string>();
  };
  EXPECT_EQ(task_a(), "en");
  EXPECT_EQ(task_b(), "zh");
  EXPECT_EQ(current_task_config(), nullptr);
}

}  // namespace
}  // namespace veltra::base
