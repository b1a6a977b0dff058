// The signed-in accounts of the platforms and the state of their logins: the Xiaohongshu, Kuaishou and
// Xiaoyuzhou accounts, a begun Xiaoyuzhou QR-code login, the platforms whose login runs in a web login
// window, and whether such a login is active.
//
// Invariants: keys are camelCase; unknown keys are skipped. A name that the platform did not give is
// null.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::servers {

// A Xiaohongshu account: its user id and name.
struct XiaohongshuAccount {
  std::string user_id;
  std::string name;
  bool operator==(const XiaohongshuAccount&) const = default;
};
constexpr auto describe_type(std::type_identity<XiaohongshuAccount>) {
  using namespace veltra::base;
  using R = XiaohongshuAccount;
  return record<R>("XiaohongshuAccount")
      .fields(required_field("userId", &R::user_id),
              required_field("name", &R::name));
}

// The Kuaishou account: its id and, where known, its name.
struct KuaishouFavoriteAccount {
  std::string id;
  std::optional<std::string> name;
  bool operator==(const KuaishouFavoriteAccount&) const = default;
};
constexpr auto describe_type(std::type_identity<KuaishouFavoriteAccount>) {
  using namespace veltra::base;
  using R = KuaishouFavoriteAccount;
  return record<R>("KuaishouFavoriteAccount")
      .fields(required_field("id", &R::id),
              optional_field("name", &R::name));
}

// The Xiaoyuzhou account: its id and, where known, its name.
struct FavoriteAccount {
  std::string id;
  std::optional<std::string> name;
  bool operator==(const FavoriteAccount&) const = default;
};
constexpr auto describe_type(std::type_identity<FavoriteAccount>) {
  using namespace veltra::base;
  using R = FavoriteAccount;
  return record<R>("FavoriteAccount")
      .fields(required_field("id", &R::id),
              optional_field("name", &R::name));
}

// A QR-code login to Xiaoyuzhou that has been begun: its handle and the QR image.
struct QrLogin {
  std::string handle;
  std::string image;
  bool operator==(const QrLogin&) const = default;
};
constexpr auto describe_type(std::type_identity<QrLogin>) {
  using namespace veltra::base;
  using R = QrLogin;
  return record<R>("QrLogin")
      .fields(required_field("handle", &R::handle),
              required_field("image", &R::image));
}

// Whether a platform login is active, with the account name where known.
struct LoginAccount {
  bool logged_in = false;
  std::optional<std::string> name;
  bool operator==(const LoginAccount&) const = default;
};
constexpr auto describe_type(std::type_identity<LoginAccount>) {
  using namespace veltra::base;
  using R = LoginAccount;
  return record<R>("LoginAccount")
      .fields(required_field("loggedIn", &R::logged_in),
              optional_field("name", &R::name));
}

// A platform whose login runs in a web login window.
enum class WebLoginPlatform { bilibili, douyin, kuaishou };
constexpr auto describe_type(std::type_identity<WebLoginPlatform>) {
  using namespace veltra::base;
  using P = WebLoginPlatform;
  return enumeration<P>("WebLoginPlatform")
      .variants({{P::bilibili, "bilibili"}, {P::douyin, "douyin"}, {P::kuaishou, "kuaishou"}});
}

}  // namespace veltra::servers

// Built once, in src/accounts/platform_account_records.cpp.
VELTRA_EXTERN_RECORD(veltra::servers::XiaohongshuAccount)
VELTRA_EXTERN_RECORD(veltra::servers::KuaishouFavoriteAccount)
VELTRA_EXTERN_RECORD(veltra::servers::FavoriteAccount)
VELTRA_EXTERN_RECORD(veltra::servers::QrLogin)
VELTRA_EXTERN_RECORD(veltra::servers::LoginAccount)
VELTRA_EXTERN_ENUMERATION(veltra::servers::WebLoginPlatform)
